// The bulletin: the top message bases with their post counts, in the BBS's display codes.
#pragma once

namespace bulletin_writer {

// Writes the bulletin at OUTPUTFILE, then the elapsed-time report ends the run's screen output.
void WriteBulletin();

}  // namespace bulletin_writer
