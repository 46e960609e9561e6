// The sample message files hold a text for every id the notice and talk
// paths of the game show, and each text names the arguments its caller
// fills. A path that gains an id without a sample text would otherwise show
// an empty talk window and only leave a line in the log.
#include "tests/ui/message_fixture.h"
#include "engine/big5.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

using msgtest::CTestMessageText;

struct SampleText {
    MessageId id;
    const char* slots;  // argument tokens the text must hold, e.g. "p2 f2"
};

// The ids of the main notice and talk paths, with the arguments the game's
// rules give each of them (p0 and p1 are the speaker and listener).
constexpr SampleText kSampleTexts[] = {
    // catalogue cards, gains and losses, skills, items gained, covert deeds
    // and the debt collection
    {0, ""},
    {1, ""},
    {3, "p2 s0 n0"},
    {4, "p2 s0 n0"},
    {7, "s0 n0"},
    {529, "s0 n0"},
    {6, "i0"},
    {521, "pl0 s0 n0"},
    {522, "pl0 n0 n1"},
    {527, "pl0"},
    {1321, "fc0"},
    {2200, ""},
    {2201, ""},
    {4055, ""},
    // a lord who changes side takes his vassals with him or leaves them
    {6520, "p0 f0"},
    {6521, "p0 f0"},
    // the lord's yearly results ceremony
    {6522, ""},
    {6524, ""},
    {6525, "p2"},
    {6528, "s0"},
    {6530, ""},
    {6532, "i0"},
    {6534, ""},
    {6535, "p2"},
    {6537, ""},
    // illness
    {10020, ""},
    {10021, "p0"},
    {10022, ""},
    {10023, "p0"},
    // a ship pass about to lapse names its waterway
    {10017, "w0"},
    // castle unrest and a sea fort's toll
    {10025, "pl0"},
    {10026, "pl0"},
    {10027, "pl0"},
    {10037, "pl0 n0"},
    // a vassal who leaves the protagonist
    {10029, "p2"},
    {10030, "p2"},
    {10033, "p2 n0"},
    {10034, "p2"},
    // debuts and a lost post
    {10098, "p2 f2"},
    {10203, "p2"},
    // the merchant house's year
    {10099, "pl0"},
    {10100, "n0 n1"},
    {10101, "n0 n1"},
    {10102, "pl0 p2"},
    {10103, "n0"},
    {10104, "n0"},
    {10105, "pl0 pl1"},
    {10106, ""},
    {10107, "p0 pl0 pl1"},
    {10200, "p2 f0 f1 f2"},
    {10213, "f0 n0"},
    {10214, "f0 n0 n1"},
    {10215, "f0"},
    {10216, "f0 n0"},
    {10217, "n0"},
    {10218, "n0"},
    {10219, "n0"},
    {10220, "n0"},
    {10338, "pl0 pl1 f0 n0"},
    {10339, "pl0 pl1 f0"},
    {10340, "pl0 g0"},
    // a student of the protagonist's school who is lost
    {10337, "p2"},
    // the succession of the protagonist's lord
    {10204, "p3"},
    {10205, ""},
    {10206, ""},
    {10207, ""},
    {10208, ""},
    {10209, ""},
    {10210, ""},
    {10211, "p2 p3"},
    // person cards
    {10707, ""},
    {10708, "p0"},
    // an army's calls for help and its retreats
    {11039, "pl0 p2"},
    {11040, "pl0 p2"},
    {11041, "pl0 p2 f0"},
    {11042, "pl0 p2"},
    {11043, "pl0 p2"},
    {11044, "pl0 p2"},
    {11111, ""},
    {11112, ""},
    // the protagonist's men at his change of house
    {15043, "p0"},
    {15044, "p0"},
    // hiring across factions and the men who follow
    {16515, "p0 f0 f1"},
    {16516, "p0 f0 f1"},
    {16525, "p0 f0"},
    {16526, "p0 f0"},
    // a siege opens, its garrison and relief
    {11046, "pl0 p2 f0"},
    {11048, "pl0 p2 f0"},
    {11049, "pl0 p2 f0 f1"},
    {11050, "pl0 p2 f0"},
    {11052, "pl0 p2 f0"},
    {11059, "pl0"},
    {11060, "pl0 p2 f0"},
    {11064, "p1"},
    {11068, "pl0"},
    {11069, "pl0"},
    {11070, "pl0 p2"},
    {11071, "p2 f0"},
    {11072, "p2 f0"},
    {11077, ""},
    // the siege day: withdrawals, alliances, hunger, fallen works and routs
    {12497, "pl0"},
    {12498, ""},
    {12500, "p1"},
    {12504, "f0 f1"},
    {12505, "f0 f1"},
    {12511, ""},
    {12512, "s0"},
    {12513, "p1 s0"},
    {12514, "s0"},
    {12515, "s0"},
    {12516, "s0"},
    {12519, ""},
    {12521, "s0 s1 s2"},
    // an upper-class person's first answer to a recruiter: the months of
    // hostility are set only when the houses are at odds, and the same
    // lines serve when they are not, so they name none
    {16497, ""},
    {16498, ""},
};

// The source rows of the sample message files, by id.
std::map<MessageId, std::string> ReadSampleSources() {
    std::map<MessageId, std::string> rows;
    for (int file = 0; file < 100; ++file) {
        char name[64];
        std::snprintf(name, sizeof name, "/data/sample/messages/QZRMSG%02d.txt", file);
        std::ifstream in(std::string(TESSALY_SOURCE_DIR) + name);
        std::string line;
        while (std::getline(in, line)) {
            size_t tab = line.find('\t');
            if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
            rows[static_cast<MessageId>(std::stoul(line.substr(0, tab)))] = line.substr(tab + 1);
        }
    }
    return rows;
}

class SampleMessageTexts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sources = new std::map<MessageId, std::string>(ReadSampleSources());
        text = new CTestMessageText();
        ASSERT_EQ(text->LoadMessageFilesFrom(std::string(TESSALY_BIN_DIR) + "/TW"), 1);
    }
    static void TearDownTestSuite() {
        delete text;
        text = nullptr;
        delete sources;
        sources = nullptr;
    }
    static std::map<MessageId, std::string>* sources;
    static CTestMessageText* text;
};

std::map<MessageId, std::string>* SampleMessageTexts::sources = nullptr;
CTestMessageText* SampleMessageTexts::text = nullptr;

TEST_F(SampleMessageTexts, EveryShownIdHasAText) {
    const std::string placeholder = Big5("〔訊息");
    for (const SampleText& row : kSampleTexts) {
        SCOPED_TRACE(row.id);
        ASSERT_TRUE(sources->count(row.id)) << "no source row";
        const std::string shown = text->Text(row.id);
        EXPECT_FALSE(text->bHasError());
        EXPECT_FALSE(shown.empty());
        EXPECT_EQ(shown.rfind(placeholder, 0), std::string::npos) << "only the placeholder was compiled";
    }
}

TEST_F(SampleMessageTexts, EachTextNamesTheArgumentsItsCallerSets) {
    for (const SampleText& row : kSampleTexts) {
        SCOPED_TRACE(row.id);
        auto found = sources->find(row.id);
        ASSERT_NE(found, sources->end());
        std::istringstream slots(row.slots);
        std::string slot;
        while (slots >> slot)
            EXPECT_NE(found->second.find("{a " + slot + " "), std::string::npos) << slot << " in " << found->second;
    }
}

// A slot the caller never fills shows whatever the last text left there: the
// texts of the table use, beside the speaker and listener, only the slots of
// their row.
TEST_F(SampleMessageTexts, NoTextUsesASlotItsCallerLeavesEmpty) {
    const std::regex token(R"(\{a ([a-z]+[0-9]) )");
    for (const SampleText& row : kSampleTexts) {
        SCOPED_TRACE(row.id);
        const std::string& source = sources->at(row.id);
        const std::string allowed = std::string(" p0 p1 ") + row.slots + " ";
        for (std::sregex_iterator it(source.begin(), source.end(), token), end; it != end; ++it)
            EXPECT_NE(allowed.find(" " + (*it)[1].str() + " "), std::string::npos) << (*it)[1] << " in " << source;
    }
}

// A price is kept in units of 100 文 and the text prints it as it is paid:
// the tavern's cup, the inn's night, a lesson's fee and a bodyguard's hire
// each name the sum the keeper then takes.
TEST_F(SampleMessageTexts, PricesPrintTheSumThatIsPaid) {
    struct Case {
        MessageId id;
        uint32_t slot, value;
        const char* shown;
    } cases[] = {
        {8013, 0, 4, "喝一杯要400文"},     // the cheapest cup
        {8013, 0, 8, "喝一杯要800文"},     // a large town's
        {9120, 0, 4, "一晚400文"},         // the inn's night
        {9119, 1, 52, "一共5貫200文"},     // thirteen nights
        {8196, 0, 2, "一晚200文"},         // with the discount
        {13333, 1, 20, "學費2貫"},         // a lesson of 20 units
        {6142, 1, 35, "學費是3貫500文"},   // the stratagem lesson
        {8080, 1, 50, "天5貫"},            // a bodyguard of grade 3
        {7013, 0, 100, "鑑定一件要10貫"},  // an appraisal by a stranger
        {13262, 0, 1000, "借我100貫"},     // a borrowing lord
        // Sums the callers give in the same unit (what changes hands, or ten
        // times a fund kept in 貫): spoils, a debt taken from the deposit,
        // what a trade or a loan asks, a branch's cost, a find, an
        // instrument's price, a treasure's offer.
        {5, 0, 635, "搜出了63貫500文"},
        {1166, 0, 635, "扣了63貫500文"},
        {6689, 0, 635, "本錢要63貫500文"},
        {7524, 0, 100000, "需要10000貫"},
        {7535, 0, 120000, "需要12000貫"},
        {7536, 0, 120000, "要花12000貫"},
        {7543, 0, 500000, "需要50000貫"},
        {7544, 0, 635, "需要63貫500文"},
        {7545, 0, 635, "要花63貫500文"},
        {9571, 0, 635, "得到了63貫500文"},
        {9234, 0, 635, "一個是63貫500文"},
        {9236, 0, 635, "一共是63貫500文"},
        {9237, 0, 635, "那就63貫500文"},
        {9247, 0, 635, "那就用63貫500文"},
        {15327, 0, 635, "為了63貫500文"},
        {15332, 1, 635, "需要63貫500文"},
        {15337, 0, 635, "就借63貫500文"},
        {15338, 0, 635, "借給您63貫500文"},
        {15342, 1, 635, "還你63貫500文"},
        {15370, 0, 635, "63貫500文，如數"},
        {15383, 0, 635, "63貫500文，不能"},
        {15386, 0, 635, "最多63貫500文"},
        {15389, 0, 635, "照行情，63貫500文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (uint32_t slot = 0; slot < 2; ++slot) text->SetNumberArg(slot == c.slot ? c.value : 13, slot);
        const std::string shown = text->Text(c.id);
        EXPECT_FALSE(text->bHasError());
        EXPECT_NE(shown.find(Big5(c.shown)), std::string::npos);
    }
}

// The haggle's words name the prize symbols that the reels show for the
// result each of them closes: a pair of ordinary symbols has none, a pair
// with a prize symbol one, and so on. The prize symbol is called as the
// machine's plate over it calls it ("恭喜中獎"), never by its picture: each
// shop's machine shows other pictures, and its prize symbol is the one on
// the plate.
TEST_F(SampleMessageTexts, HaggleResultsNameThePrizeSymbolsOnTheReels) {
    struct Case {
        MessageId id;
        const char* prizes;  // "" when the reels show none
    } cases[] = {
        {1373, "中獎"},        // the first reel stands on a prize symbol
        {1375, "兩個中獎"},    // the second one too
        {1388, ""},            // a pair of ordinary symbols, no prize symbol
        {1387, "一個中獎"},    // a pair of ordinary symbols and a prize symbol
        {1389, "一個中獎"},    // one prize symbol without a pair
        {1386, "兩個中獎"},    // a pair of prize symbols
        {1382, "三個都中獎"},  // three prize symbols, played boldly
        {1383, "三個都中獎"},  // three prize symbols
        {1385, ""},            // three equal ordinary symbols
        {1390, ""},            // nothing
    };
    // The characters of the machines' symbol pictures.
    const char* const pictures[] = {"福", "米", "馬", "貨", "鐵", "洋", "樂"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string shown = text->Text(c.id);
        if (*c.prizes) EXPECT_NE(shown.find(Big5(c.prizes)), std::string::npos);
        else EXPECT_EQ(shown.find(Big5("中獎")), std::string::npos);
        for (const char* picture : pictures) EXPECT_EQ(shown.find(Big5(picture)), std::string::npos) << picture;
    }
}

}  // namespace
