/*
 * Builds the boards and the log text of a synthetic BBS, with every choice drawn from the one
 * Random the caller passes through. MakeBoards comes first, because the names and cumulative
 * weights in its BoardSet are what PickBoard later searches for each line that names a board.
 * MakeLog then calls AppendLine until the log is large enough, and AppendLine decides between
 * AppendPost and AppendEvent. Each draw advances the shared state, so a draw added, dropped or
 * moved changes all that is generated after it.
 */
#include "synthetic_bbs.h"

#include <cstdio>
#include <utility>

namespace synthetic {

namespace {

// The 50 topics times the 6 kinds below give exactly the 300 names MakeBoards needs. With one
// topic fewer, board 294 would index past the end of kKinds.
const char* const kTopics[] = {
    "General",   "Amiga",    "Atari",       "C64",       "PC Games",   "Modems",   "Sysops",
    "Pascal",    "C Coding", "Assembly",    "Music",     "Movies",     "Sci-Fi",   "Politics",
    "Sports",    "Trading",  "For Sale",    "Ham Radio", "Linux",      "OS/2",     "Windows",
    "DOS Help",  "Doors",    "ANSI Art",    "Demos",     "Hardware",   "Jokes",    "Cooking",
    "Cars",      "Pets",     "Books",       "Chess",     "Flight Sim", "Networks", "Hacking",
    "Science",   "History",  "Writers",     "Poetry",    "Religion",   "Health",   "Travel",
    "Anime",     "Comics",   "Photography", "Astronomy", "Gardening",  "Fishing",  "Guns",
    "Local News"};
constexpr int kTopicCount = sizeof(kTopics) / sizeof(kTopics[0]);
const char* const kKinds[] = {"Chat", "Echo", "Net", "Talk", "Q&A", "Forum"};

const char* const kUsers[] = {"JOHN SMITH",   "MARY JONES",  "BIG AL",       "THE WIZARD",
                              "SYSOP",        "DAVE BROWN",  "LINDA LEE",    "NIGHT OWL",
                              "KEVIN O'HARA", "SUSAN PARK",  "ROBERT GREEN", "CAPT. CRUNCH",
                              "ANNA BELL",    "MIKE TAYLOR", "PAUL WHITE",   "ZAPHOD"};
constexpr int kUserCount = sizeof(kUsers) / sizeof(kUsers[0]);
// AppendEvent draws from this list with a literal 8, so a change of its length has to be made
// there too.
const char* const kFiles[] = {"PKZ204G.EXE",  "TELIX322.ZIP", "DOOM1_9.ZIP", "QMODEM45.ZIP",
                              "ANSI0394.ZIP", "NODELIST.A23", "TPASCAL.ZIP", "GIFVIEW.ZIP"};

// Binary search for the first cumulative weight above x, which gives each board a share equal to
// its own weight. With sums 5, 8, 10, an x of 0 to 4 gives board 0, 5 to 7 board 1, and 8 or 9
// board 2. The set must not be empty.
int PickBoard(Random& random, const BoardSet& set) {
    const std::vector<uint64_t>& cumulative = set.popularity;
    uint64_t x = random.Below(cumulative.back());
    size_t low = 0, high = cumulative.size() - 1;
    while (low < high) {
        size_t mid = (low + high) / 2;
        if (cumulative[mid] > x) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return static_cast<int>(low);
}

// Wraps at midnight, since MakeLog only ever counts upwards: 1445 minutes become "00:05".
std::string Clock(int minutes) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", (minutes / 60) % 24, minutes % 60);
    return text;
}

std::string Number(uint64_t n) {
    return std::to_string(n);
}

// Everything a BBS day logs besides posts; roll is below 700.
void AppendEvent(std::string& log, Random& random, const BoardSet& set, const std::string& at,
                 uint64_t roll) {
    // Drawn for every event, also for those that name no user.
    const std::string user = kUsers[random.Below(kUserCount)];
    // Each bound less the one before it is that event's share of 700: 75 for a logon, 60 for a
    // connect, 120 for a message read.
    if (roll < 75) {
        log += at + "Caller #" + Number(10000 + random.Below(90000)) + " logged on: " + user;
    } else if (roll < 135) {
        log += at + "Connect " + (random.Percent(50) ? "14400" : "2400") + "/ARQ/V42BIS";
    } else if (roll < 255) {
        log += at + "Read Message " + Number(random.Below(5000) + 1) + " in " +
               set.logNames[PickBoard(random, set)];
    } else if (roll < 315) {
        log += at + "Downloaded " + kFiles[random.Below(8)] + " (Zmodem, " +
               Number(900 + random.Below(2000)) + " cps)";
    } else if (roll < 355) {
        log += at + "Uploaded " + kFiles[random.Below(8)] + " - Thank you!";
    } else if (roll < 415) {
        log += at + "Door opened: LORD " + Number(random.Below(10)) + ", " +
               Number(5 + random.Below(55)) + " minutes left";
    } else if (roll < 475) {
        log += at + "Scanned " + Number(random.Below(40)) + " new messages for " + user;
    } else if (roll < 525) {
        log += at + "Page to SysOp: \"" + user + " needs help with the file areas\"";
    } else if (roll < 565) {
        log += at + "Msg base " + Number(random.Below(300)) + " packed, " +
               Number(random.Below(500)) + " messages kept";
    } else if (roll < 635) {
        log += at + user + " logged off (normal), " + Number(random.Below(60)) + " min on line";
    } else if (roll < 690) {
        // The one event without a time in front.
        log += "----------------------------------------------------------------------";
    } else {
        log += at + "Modem init: ATZ|AT&F&C1&D2S0=0M1L2X4V1E0Q0W2S95=47&K3";
    }
}

// A post line; roll is below 300.
void AppendPost(std::string& log, Random& random, const BoardSet& set, const std::string& at,
                uint64_t roll) {
    // Of 300 rolls, 293 name a board from the set, 5 take the other form and 2 carry the overlong
    // name.
    if (roll < 293) {
        log += at + "Message posted on " + set.logNames[PickBoard(random, set)];
    } else if (roll < 298) {
        // A post line of another form: without "posted on " it names no board.
        log += at + "Message #" + Number(random.Below(9000) + 1) + " left for SYSOP";
    } else {
        // Longer than 255 characters: the name is cut and so matches no board.
        log += at + "Message posted on " + std::string(260 + random.Below(200), 'x');
    }
}

// A name with a colour code in front, as the BBS stores it.
std::string Coloured(char colour, const std::string& name) {
    std::string stored = {'\x03', colour};
    stored += name;
    return stored;
}

}  // namespace

uint64_t Random::Next() {
    // Only this addition changes the state; the lines below mix a copy. The arithmetic relies on
    // unsigned overflow wrapping round.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

BoardSet MakeBoards(Random& random) {
    BoardSet set;
    for (int i = 0; i < kBoards; ++i) {
        // The topic changes fastest: board 0 is "General Chat", board 50 "General Echo", board 299
        // "Local News Forum".
        std::string name = std::string(kTopics[i % kTopicCount]) + " " + kKinds[i / kTopicCount];
        fixture::Board board;
        board.areaKind = static_cast<uint8_t>(1 + i % 4);
        board.level = static_cast<uint8_t>(random.Below(100));
        // One board in eight is shown in colour; the log names it without the codes.
        board.name = i % 8 == 3 ? Coloured(static_cast<char>('1' + i % 9), name) : name;
        // Both vectors, and popularity below, share one index, so PickBoard's result can be used
        // directly in logNames.
        set.logNames.push_back(name);
        set.boards.push_back(board);
    }
    // Two boards under one name, as a sysop may set up by mistake: both get its posts.
    set.boards[kBoards - 1].name = Coloured('4', set.logNames[0]);
    // The log name has to follow the stored one, or draws of the last board would still log its
    // former name.
    set.logNames[kBoards - 1] = set.logNames[0];
    // Boards of a flag the run does not admit: posted to, but not counted.
    set.boards[150].flagLetter = 'P';
    set.boards[151].flagLetter = 'P';

    // Popularity is shuffled apart from the board order, so that the busy boards are spread over
    // the file.
    std::vector<uint64_t> rank(kBoards);
    for (int i = 0; i < kBoards; ++i) rank[i] = static_cast<uint64_t>(i);
    // A Fisher-Yates shuffle: the partner may be i itself, which the + 1 allows, and without that
    // not every order could come up.
    for (int i = kBoards - 1; i > 0; --i) {
        std::swap(rank[i], rank[random.Below(static_cast<uint64_t>(i) + 1)]);
    }
    uint64_t total = 0;
    for (int i = 0; i < kBoards; ++i) {
        // Rank 0 weighs 200000, rank 1 166666 and rank 299 3289. The 5 keeps the divisor above
        // zero and the top ranks close together. No weight is zero, so any board can be drawn.
        total += 1000000 / (rank[i] + 5);
        set.popularity.push_back(total);
    }
    return set;
}

void AppendLine(std::string& log, Random& random, const BoardSet& set, int minutes,
                const LogShape& shape, LogStats& stats) {
    const std::string at = Clock(minutes) + "   ";
    ++stats.lines;
    // Drawn whatever the mix, and used twice: to choose between post and event, then to choose the
    // form.
    uint64_t roll = random.Below(1000);
    bool post = shape.mix == LineMix::PostsOnly || (shape.mix == LineMix::Realistic && roll < 300);
    if (post) {
        ++stats.posts;
        // In the realistic mix the roll is below 300 already. With posts only, 0 to 999 is folded,
        // so rolls 0 to 99 come up four times in 1000 and the others three times.
        AppendPost(log, random, set, at, roll % 300);
    } else {
        // In the realistic mix 300 to 999 folds onto 0 to 699 with each value hit once, so the
        // shares in AppendEvent hold exactly. Without posts, 0 to 299 are hit twice and those
        // events are more frequent.
        AppendEvent(log, random, set, at, roll % 700);
    }
    // The flag is tested first, so a run without long lines spends no draw here. The noise is one
    // character from '!' to 'z' repeated, which can be neither a line end nor byte 26.
    if (shape.longLines && random.Percent(5)) {
        // Runaway noise, a modem left echoing: thousands of bytes before the line ends.
        log += std::string(2000 + random.Below(30000), static_cast<char>('!' + random.Below(90)));
    }
    log += "\r\n";
}

// Whole lines only: the log ends with the line that reaches size and may overrun it, by up to some
// 32 KB with long lines. A size of 0 gives an empty log.
std::string MakeLog(Random& random, const BoardSet& set, size_t size, const LogShape& shape,
                    LogStats& stats) {
    std::string log;
    // The spare 256 bytes take the overrun of an ordinary last line without a reallocation.
    log.reserve(size + 256);
    int minutes = static_cast<int>(random.Below(60));
    while (log.size() < size) {
        AppendLine(log, random, set, minutes, shape, stats);
        // Steps of 0 to 2 minutes, so times never run backwards except at midnight.
        minutes += static_cast<int>(random.Below(3));
    }
    return log;
}

}  // namespace synthetic
