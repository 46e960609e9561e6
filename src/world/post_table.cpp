/*
 * Supplies the fixed names and ranks of the official posts, keeps who holds each post, and runs
 * the yearly merit ranking among the protagonist and four fellow officers. The constant rows are
 * built once, on the first read, and shared by all handles. Posts and ranking entries are thin
 * handles wired to arrays inside their tables, so a write through a handle changes the very bytes
 * that are saved. The ranking goes through a cycle: Rebuild fills it, AnnounceRankingBoard
 * presents it and raises story flag 3, and SettleRankingBoard reads that flag to choose between a
 * rebuild and a closing scene.
 */
#include "world/post_table.h"

#include "engine/big5.h"
#include "ui/message_text.h"
#include "world/force.h"
#include "world/person.h"
#include "world/player.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// The index is the rank. Posts use only ranks 4 to 14, the first four names belonging to no post.
// Four characters take 8 bytes in Big5, which just fits the 9-byte field with its closing zero.
const char* const kRankNames[COURT_RANK_COUNT] = {
    "正六位下", "從五位下", "從五位上", "正五位下", "州牧",   "雜號將軍", "四安將軍", "四平將軍",
    "九卿",     "重號將軍", "四鎮將軍", "四征將軍", "上將軍", "三公",     "輔皇治政",
};

// The post names in post order; post 20's stored name ends in CR LF.
const char* const kPostNames[POST_COUNT] = {
    "雍州牧",   "交州牧",   "益州牧",       "涼州牧",   "揚州牧",   "荊州牧",   "并州牧",   "冀州牧",   "幽州牧",
    "豫州牧",   "兗州牧",   "徐州牧",       "青州牧",   "司州牧",   "奉義將軍", "扶義將軍", "輔義將軍", "立義將軍",
    "建義將軍", "建信將軍", "建忠將軍\r\n", "秉忠將軍", "建德將軍", "宣德將軍", "宣義將軍", "游擊將軍", "輕車將軍",
    "厲鋒將軍", "興業將軍", "懷集將軍",     "執慎將軍", "忠節將軍", "度遼將軍", "橫野將軍", "橫江將軍", "凌江將軍",
    "折沖將軍", "伏波將軍", "翊武將軍",     "強弩將軍", "積射將軍", "積弩將軍", "寧朔將軍", "破羌將軍", "撫戎將軍",
    "虎牙將軍", "虎威將軍", "威烈將軍",     "揚烈將軍", "昭德將軍", "昭文將軍", "昭武將軍", "昭烈將軍", "平難將軍",
    "平狄將軍", "平戎將軍", "平虜將軍",     "平寇將軍", "殄寇將軍", "蕩寇將軍", "滅寇將軍", "討寇將軍", "討逆將軍",
    "討虜將軍", "捕虜將軍", "威虜將軍",     "破虜將軍", "征虜將軍", "寧遠將軍", "威遠將軍", "安遠將軍", "鎮遠將軍",
    "綏軍將軍", "都護將軍", "冠軍將軍",     "輔軍將軍", "翊軍將軍", "撫軍將軍", "安漢將軍", "明漢將軍", "輔漢將軍",
    "輔國將軍", "安國將軍", "游騎將軍",     "越騎將軍", "驍騎將軍", "鷹揚將軍", "龍驤將軍", "宣威將軍", "宣武將軍",
    "廣威將軍", "揚武將軍", "揚威將軍",     "奮武將軍", "奮威將軍", "振武將軍", "振威將軍", "建武將軍", "建威將軍",
    "右軍將軍", "左軍將軍", "后軍將軍",     "前軍將軍", "中堅將軍", "中衛將軍", "中壘將軍", "右衛將軍", "左衛將軍",
    "武衛將軍", "護軍將軍", "安北將軍",     "安西將軍", "安南將軍", "安東將軍", "平北將軍", "平西將軍", "平南將軍",
    "平東將軍", "少府",     "大司農",       "宗正",     "大鴻臚",   "廷尉",     "太僕",     "衛尉",     "光祿勛",
    "太常",     "領軍將軍", "右將軍",       "左將軍",   "后將軍",   "前將軍",   "鎮北將軍", "鎮西將軍", "鎮南將軍",
    "鎮東將軍", "征北將軍", "征西將軍",     "征南將軍", "征東將軍", "大都督",   "衛將軍",   "車騎將軍", "驃騎將軍",
    "司空",     "司徒",     "太尉",         "太師",     "丞相",     "大將軍",
};

// The first post of each rank from 4 on; posts below the next rank's first
// post belong to the rank.
constexpr int kRankFirstPost[] = {0, 14, 110, 114, 118, 127, 132, 136, 140, 144, 147, 150};

// Static storage starts out zeroed. BuildConstantRows copies only the name bytes and relies on
// this for the zeros behind them and for the empty second text.
CourtRankRecord g_ranks[COURT_RANK_COUNT];
PostRecord g_posts[POST_COUNT];
// Lives as long as the program, so GetCourtRankName can return a reference to it for a rank out of
// range.
const CourtRankRecord kNoRank = {};

// Each reader of the rows calls this first; the once flag makes later calls cost next to nothing
// and keeps two threads from filling the rows together.
void BuildConstantRows() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < COURT_RANK_COUNT; ++i) {
            const std::string& text = Big5(kRankNames[i]);
            // Copying at most one byte less than the field leaves the last byte zero, so the name
            // stays terminated.
            std::memcpy(g_ranks[i].name, text.data(), std::min(text.size(), sizeof g_ranks[i].name - 1));
        }
        for (int p = 0; p < POST_COUNT; ++p) {
            const std::string& text = Big5(kPostNames[p]);
            std::memcpy(g_posts[p].name, text.data(), std::min(text.size(), sizeof g_posts[p].name - 1));
            // Walks up to the last rank whose first post is not above p. Post 112 passes 14 and
            // 110 but not 114, so r is 2 and the rank 6. The closing 150 in the table stops the
            // walk for post 149, which gets r 10 and rank 14.
            int r = 0;
            while (p >= kRankFirstPost[r + 1]) ++r;
            g_posts[p].rank = static_cast<uint8_t>(4 + r);
        }
    });
}

}  // namespace

const CourtRankRecord& GetCourtRankName(int i) {
    BuildConstantRows();
    return i >= 0 && i < COURT_RANK_COUNT ? g_ranks[i] : kNoRank;
}

std::string GetCourtRankNameText(int i) {
    const CourtRankRecord& r = GetCourtRankName(i);
    return std::string(r.second, strnlen(r.second, sizeof r.second));
}

const PostRecord& GetPostRecord(int i) {
    BuildConstantRows();
    return g_posts[bIsValidPostId(i) ? i : 0];
}

std::string CPost::GetName() const {
    const PostRecord& r = GetPostRecord(m_index);
    return std::string(r.name, strnlen(r.name, sizeof r.name));
}

std::string CPost::GetCourtRankName() const {
    // The leading colons pick the global function; the member of the same name would hide it here.
    const CourtRankRecord& r = ::GetCourtRankName(GetCourtRank());
    return std::string(r.name, strnlen(r.name, sizeof r.name));
}

void CPost::SetHolder(int id) {
    // The fallback handle is read-only, so a write through a bad post id is reported and cannot
    // change the holder of post 0.
    if (m_readOnly || !m_holder) {
        ReportInvalidWorldWrite();
        return;
    }
    *m_holder = static_cast<uint16_t>(id);
}

// Only ties the handles to their slots; the holder ids keep their values. The fallback shares slot
// 0 for reading.
void CPostTable::Reset() {
    for (int i = 0; i < POST_COUNT; ++i) m_posts[i].Wire(i, &m_holders[i], false);
    m_fallbackPost.Wire(0, &m_holders[0], true);
}

CPost& CPostTable::GetPost(int i) { return bIsValidPostId(i) ? m_posts[i] : m_fallbackPost; }

CPost& GetPostById(int i) { return GetPostTable().GetPost(i); }

// The caller must pass at least two bytes for each post. They are copied out one by one because
// the buffer need not be aligned for 16-bit reads.
bool CPostTable::bIsSavedBlockValid(const uint8_t* bytes) const {
    for (size_t i = 0; i < POST_COUNT; ++i) {
        uint16_t holder;
        std::memcpy(&holder, bytes + 2 * i, 2);
        // PERSON_NONE is a vacant post and passes; one other id outside the person range rejects
        // the block.
        if (!bIsAnyPersonId(holder) && holder != PERSON_NONE) return false;
    }
    return true;
}

// ------------------------------------------------------------ ranking board

void CRankingEntry::SetPersonId(int id) {
    if (m_row) m_row->person = static_cast<uint16_t>(id);
}
void CRankingEntry::SetValue(int v) {
    if (m_row) m_row->value = static_cast<uint32_t>(std::clamp(v, 0, 60000));
}
void CRankingEntry::Clear() {
    if (m_row) *m_row = RankingRecord{PERSON_NONE, 0, 0, 0};
}
// Judged afresh from the person's present state at each call. An officer who dies, goes missing or
// changes force thus loses his place without the row being rewritten.
int CRankingEntry::IsValid() const {
    int id = GetPersonId();
    if (!bIsOfficerId(id)) return 0;
    CPerson& p = GetPerson(id);
    if (!p.bHasDebuted() || p.bIsDead() || p.bIsMissing()) return 0;
    int force = p.GetForceIndex();
    if (!bIsForceIdInRange(force) || force != GetProtagonistLordForce()) return 0;
    int cls = p.GetClass();
    return cls == 6 || cls == 7 ? 1 : 0;
}

void CRankingBoard::Reset() {
    for (int i = 0; i < RANKING_ENTRY_COUNT; ++i) m_entries[i].Wire(i, &m_rows[i]);
}
void CRankingBoard::Clear() {
    for (CRankingEntry& e : m_entries) e.Clear();
}
// The persons keep their places; only the year's merit goes back to 0.
void CRankingBoard::ClearValues() {
    for (RankingRecord& r : m_rows) r.value = 0;
}
int CRankingBoard::nGetEntryIndex(const CRankingEntry* entry) const {
    for (int i = 0; i < RANKING_ENTRY_COUNT; ++i)
        if (entry == &m_entries[i]) return i;
    // 6 means not found throughout the board. It lies above the last index, so callers test for
    // RANKING_ENTRY_COUNT or more.
    return 6;
}
int CRankingBoard::IsPersonListed(int id) { return nFindPerson(id) < RANKING_ENTRY_COUNT ? 1 : 0; }
// An entry whose person is no longer valid is passed over, so he counts as unlisted even though
// his id is still in the row.
int CRankingBoard::nFindPerson(int id) {
    if (!bIsOfficerId(id)) return 6;
    for (int i = 0; i < RANKING_ENTRY_COUNT; ++i)
        if (m_entries[i].IsValid() && m_entries[i].GetPersonId() == id) return i;
    return 6;
}

namespace {
uint32_t ScoreUpperNotTop(CPerson& p) { return IsUpperClass(p.GetClass()) && !IsTopClass(p.GetClass()) ? 1 : 0; }
}  // namespace

// Returns 0 with an emptied board when the protagonist's class does not qualify or fewer than four
// others do; the board is never left half filled.
int CRankingBoard::Rebuild() {
    int me = GetProtagonistId();
    int cls = bIsPersonId(me) ? GetPerson(me).GetClass() : 0;
    if (!bIsPersonId(me) || !IsUpperClass(cls) || IsTopClass(cls)) {
        Clear();
        return 0;
    }
    uint32_t ids[STATUS_PERSON_COUNT];
    // The protagonist is dropped from the query because he takes entry 0 himself and must not
    // appear twice.
    int n = QueryPersons(ids, QP_DROP_PROTAGONIST, ScoreUpperNotTop, GetPerson(me).GetFactionId(), PLACE_NONE);
    if (n < 4) {
        Clear();
        return 0;
    }
    // The sort has to come before the copy below, which simply takes the first four ids.
    SortPersonIds(0, ids, n, 11, 0, nullptr, PERSON_NONE);
    m_entries[0].Clear();
    m_entries[0].SetPersonId(me);
    for (int i = 0; i < 4; ++i) {
        m_entries[i + 1].Clear();
        m_entries[i + 1].SetPersonId(static_cast<int>(ids[i]));
    }
    return 1;
}

CRankingEntry& GetRankingEntryByIndex(int i) { return GetRankingBoard().GetEntry(i); }

int nSubRankingValue(int id, int n) {
    CRankingBoard& board = GetRankingBoard();
    int place = board.nFindPerson(id);
    if (place >= RANKING_ENTRY_COUNT) return 6;
    CRankingEntry& e = board.GetEntry(place);
    // The loss stops at 0: 30 less 50 leaves 0.
    e.SetValue(std::max(e.GetValue() - n, 0));
    return e.GetValue();
}

int IsNotTopClass(int person) {
    // An invalid id also answers 1.
    return bIsAnyPersonId(person) && IsTopClass(GetAnyPersonById(person).GetClass()) ? 0 : 1;
}

void AnnounceRankingBoard() {
    int me = GetProtagonistId();
    if (!bIsPersonId(me)) return;
    CPerson& p = GetPerson(me);
    if ((p.GetClass() != 6 && p.GetClass() != 7) || p.bIsInArmy()) return;
    int force = GetProtagonistLordForce();
    if (!bIsForceIdInRange(force)) return;
    int lord = GetForceByIndex(force).GetHeadId();
    // The lord must be at home as well: while he is in an army the scene is skipped and flag 3
    // stays as it was.
    if (bIsPersonId(lord) && GetPerson(lord).bIsInArmy()) return;
    CRankingBoard& board = GetRankingBoard();
    for (int i = 0; i < RANKING_ENTRY_COUNT; ++i) {
        CRankingEntry& e = board.GetEntry(i);
        int cls = bIsPersonId(e.GetPersonId()) ? GetPerson(e.GetPersonId()).GetClass() : 0;
        // One unfit place cancels the whole announcement, so flag 3 is only raised for a complete
        // board.
        if (!e.IsValid() || (cls != 6 && cls != 7)) return;
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(GetForceByIndex(force).GetLordPlaceId()), 0);
    // Each line waits for the player before the next replaces it.
    WorldNotice(10108);
    WorldTalk(1073, 10109, me);
    WorldTalk(1073, 10110, me);
    // Tells SettleRankingBoard that this board was announced and is due for its closing scene.
    GetProtagonistTable().SetStoryFlag(3, 1);
}

void SettleRankingBoard() {
    int me = GetProtagonistId();
    CProtagonist& state = GetProtagonistTable();
    CRankingBoard& board = GetRankingBoard();
    int cls = bIsPersonId(me) ? GetPerson(me).GetClass() : 0;
    if (cls == 6 || cls == 7) {
        // A board that was never announced is filled anew; an announced one gets its closing lines
        // and then loses its values but keeps its persons.
        if (!state.IsStoryFlagSet(3)) {
            board.Rebuild();
        } else {
            WorldNotice(10108);
            WorldTalk(1073, 10111, me);
            // The flag is read again after the talk, so the values are wiped only if it still
            // stands by then.
            if (state.IsStoryFlagSet(3)) board.ClearValues();
        }
    } else {
        board.Clear();
    }
    // Lowered on all paths, so each settlement starts the cycle over.
    state.SetStoryFlag(3, 0);
}
