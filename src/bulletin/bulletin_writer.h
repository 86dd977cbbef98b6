// The bulletin: the top message bases with their post counts, in the BBS's display codes.
#pragma once

struct BaseSlot;

namespace bulletin_writer {

// Whether a slot, once ranked, makes a rank line of the bulletin (within NUMBASES).
bool Listed(const BaseSlot& slot);
// Warns that the bulletin lists no base, and why.
void NoteEmptyBulletin();

// Writes the bulletin at OUTPUTFILE, then the elapsed-time report ends the run's screen output.
void WriteBulletin();

}  // namespace bulletin_writer
