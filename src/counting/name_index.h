// The slots of the BaseTable by name, so that a post finds its slots without comparing all 301
// names; every slot that bears the name counts.
#pragma once

#include <string_view>

namespace name_index {

// Builds the index from the slot names as they stand: at the start of a node's scan, since the
// names do not change while the logs are read. Whoever renames slots builds it again. Posts noted
// and not yet added are added first.
void BuildNameIndex();
// Adds one to the post count of every slot named name, by the names of the last build.
void CountName(std::string_view name);

// The same count in two steps, for the block scan: NotePost keeps the post beside the name in
// the index, where the lookup has just been, and AddNotedPosts adds all posts noted since its
// last call to the post counts of their slots (the sums are the same in 32 bits, whatever the
// order). The slots' counts are up to date only after AddNotedPosts.
void NotePost(std::string_view name);
void AddNotedPosts();

}  // namespace name_index
