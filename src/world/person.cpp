/*
 * Reads and changes one person through the packed rows attached to him: base, core, extra, status,
 * job, tactics and officer. The AttachRecords methods hand these rows out level by level, from
 * townsperson to event person to officer, and a row that is not attached reads as an empty one.
 * Setters go through Writable and do nothing when it yields no row. Most touch one field, but some
 * reach further: confinement ends journeys, a certificate moves a sect's scroll, a post changes
 * its holder, a marriage moves the spouse, and merit passes partly up the chain of superiors.
 */
#include "world/person.h"

#include "engine/base.h"
#include "engine/big5.h"

#include "world/calendar.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

// Held by 16-bit fields, which could take 65535. The same limit serves stipends, job funds and job
// results, and it keeps clear of the mark that job results use.
constexpr int MERIT_CAP = 60000;
// A superior chain longer than every person of the world is a loop.
constexpr int MAX_SUPERIOR_CHAIN = STATUS_PERSON_COUNT;

const PersonBaseRecord kNoBase = {};
const PersonCoreRecord kNoCore = {};
const PersonExtraRecord kNoExtra = {};
const PersonStatusRecord kNoStatus = {};
const PersonJobRecord kNoJob = {};
const PersonTacticRecord kNoTactic = {};
const OfficerRecord kNoOfficer = {};

// Counts rejected writes in every build; the count goes up before the assertion is reached.
int g_invalidWrites = 0;
#ifdef NDEBUG
bool g_invalidWritesFatal = false;
#else
// Debug builds stop at the first such write unless the flag is cleared. With NDEBUG the assertion
// is compiled away, so there the flag changes nothing.
bool g_invalidWritesFatal = true;
#endif

int Field(uint32_t word, uint32_t mask) { return static_cast<int>(GetBits32(word, mask)); }
// The mask comes before the value here, while SetBits32 and SetBits16 take the value first. The
// width of the field picks the overload, since a reference cannot bind to a word of another size.
void SetField(uint32_t& word, uint32_t mask, uint32_t value) { SetBits32(word, value, mask); }
void SetField(uint16_t& word, uint32_t mask, uint32_t value) { SetBits16(word, value, static_cast<uint16_t>(mask)); }

int Cap(int v, int cap) { return v > cap ? cap : v; }
int Floor0(int v) { return v < 0 ? 0 : v; }

// One pair of buffers for all persons, so a second save overwrites the first.
char g_scratchFamily[9];
char g_scratchGiven[9];

// Copies at most N - 1 bytes of a Big5 name (or its reading) without
// splitting a two-byte character, and ends it with a NUL.
template <size_t N>
void CopyName(char (&dst)[N], const char* src) {
    // Clearing the whole field removes the tail of a longer earlier name and supplies the closing
    // NUL. A null source therefore leaves an empty name.
    std::memset(dst, 0, sizeof dst);
    if (!src) return;
    size_t n = 0;
    while (n < N - 1 && src[n]) {
        unsigned char c = static_cast<unsigned char>(src[n]);
        bool lead = c >= 0x81 && c <= 0xFE;
        if (lead) {
            // In a 9-byte field 8 bytes are usable. With 7 already copied, a two-byte character
            // would need 7 + 2 = 9, so it is dropped whole and the name ends at 7 bytes. A lead
            // byte with nothing after it is dropped too.
            if (n + 2 > N - 1 || !src[n + 1]) break;
            dst[n] = src[n];
            dst[n + 1] = src[n + 1];
            n += 2;
        } else {
            dst[n] = src[n];
            ++n;
        }
    }
}

// The length is bounded by the field, so a name that fills all 9 bytes is still read within it.
std::string NameOf(const char (&field)[9]) { return std::string(field, strnlen(field, sizeof field)); }

bool InSet(int cls, std::initializer_list<int> set) {
    for (int c : set)
        if (c == cls) return true;
    return false;
}

}  // namespace

void ReportInvalidWorldWrite() {
    ++g_invalidWrites;
    assert(!g_invalidWritesFatal && "world write through an invalid id");
}
int nGetInvalidWorldWrites() { return g_invalidWrites; }
void SetInvalidWorldWritesFatal(bool fatal) { g_invalidWritesFatal = fatal; }


// The id is looked up from the address of this object, so it must be asked of the table's own
// handle.
int CPerson::GetId() const { return GetPersonTable().GetIdOfHandle(this); }
int CPerson::IsProtagonist() const { return GetId() == GetProtagonistId() ? 1 : 0; }

// ------------------------------------------------------------------ base row

std::string CPerson::GetFamilyName() const { return NameOf((m_base ? *m_base : kNoBase).familyName); }
std::string CPerson::GetGivenName() const { return NameOf((m_base ? *m_base : kNoBase).givenName); }
std::string CPerson::GetFullName() const { return GetFamilyName() + GetGivenName(); }

void CPerson::SetNames(const char* family, const char* given) {
    if (PersonBaseRecord* b = Writable(m_base)) {
        CopyName(b->familyName, family);
        CopyName(b->givenName, given);
    }
}

void CPerson::SetNameReadings(const char* family, const char* given) {
    if (PersonCoreRecord* c = Writable(m_core)) {
        CopyName(c->familyReading, family);
        CopyName(c->givenReading, given);
    }
}

// Copies the raw 9-byte fields. There is no nesting: whichever person was saved last is the one
// the next restore writes, even into someone else's row.
void CPerson::SaveNamesToScratch() const {
    const PersonBaseRecord& b = m_base ? *m_base : kNoBase;
    std::memset(g_scratchFamily, 0, sizeof g_scratchFamily);
    std::memset(g_scratchGiven, 0, sizeof g_scratchGiven);
    std::memcpy(g_scratchFamily, b.familyName, sizeof g_scratchFamily);
    std::memcpy(g_scratchGiven, b.givenName, sizeof g_scratchGiven);
}

void CPerson::RestoreNamesFromScratch() {
    if (PersonBaseRecord* b = Writable(m_base)) {
        std::memcpy(b->familyName, g_scratchFamily, sizeof b->familyName);
        std::memcpy(b->givenName, g_scratchGiven, sizeof b->givenName);
    }
}

int CPerson::GetClass() const { return Field((m_base ? *m_base : kNoBase).classWord, BASE_CLASS_MASK); }
void CPerson::SetClassBits(int cls) {
    if (PersonBaseRecord* b = Writable(m_base)) SetField(b->classWord, BASE_CLASS_MASK, static_cast<uint32_t>(cls));
}
int CPerson::GetBaseBit6() const { return Field((m_base ? *m_base : kNoBase).classWord, BASE_WOMAN); }
int CPerson::GetBaseBits7To8() const { return Field((m_base ? *m_base : kNoBase).classWord, BASE_DISPOSITION_MASK); }
int CPerson::GetFaceNumberRaw() const { return (m_base ? *m_base : kNoBase).faceNumber; }
int CPerson::GetSecondFaceNumber() const { return (m_base ? *m_base : kNoBase).secondFaceNumber; }

namespace {
// The set sits in the high bits and the face in the low ones: face 10 of set 0x60000 is 0x6000A.
// Faces 1070 to 4095 and those from 4132 up give the bare set number, while 4096 to 4131 are valid
// again.
int FaceImage(int set, int face) {
    if ((face >= 1070 && face <= 4095) || face >= 4132) return set;
    return set + face;
}
}  // namespace
int GetSmallFaceImageId(int faceNumber) { return FaceImage(0x60000, faceNumber); }
int CPerson::GetFaceImageId() const { return FaceImage(0x50000, GetFaceNumber()); }
int CPerson::GetLargeFaceImageId() const { return GetSmallFaceImageId(GetFaceNumber()); }

// With two variants the answer is 0 or 1, otherwise 0 to 3. Class 4 gives 0 and 1 respectively,
// class 7 gives 1 and 2, class 8 gives 1 and 3. Classes outside 1 to 23 give 0, the first face.
int GetClassFaceOffset(int cls, int variants) {
    if (cls < 1 || cls > 23) return 0;
    if (variants == 2) return InSet(cls, {5, 6, 7, 8, 12, 13, 17, 18, 22, 23}) ? 1 : 0;
    if (InSet(cls, {4, 5, 10, 11, 15, 16, 20, 21})) return 1;
    if (InSet(cls, {6, 7, 12, 17, 22})) return 2;
    if (InSet(cls, {8, 13, 18, 23})) return 3;
    return 0;
}

namespace {
constexpr int FACE_PERSON_A = 516;
constexpr int FACE_PERSON_B = 517;
}  // namespace

// The protagonist's face comes from the slots filled by InitProtagonistFaces; everyone else's is
// worked out from the two numbers in his base row. Both ways use the same class steps, so a change
// to one must be made to the other and to the slots as well.
int CPerson::GetFaceNumber() const {
    int id = GetId();
    int c = GetClass();
    if (IsProtagonist()) {
        const CProtagonist& state = GetProtagonistTable();
        if (id == FACE_PERSON_A) {
            if (c == 8) return state.GetFaceSlot(3);
            if (c >= 5 && c <= 7) return state.GetFaceSlot(2);
            if (c >= 1) return state.GetFaceSlot(1);
            return state.GetFaceSlot(0);
        }
        return state.GetFaceSlot(GetClassFaceOffset(c, id == FACE_PERSON_B ? 4 : 2));
    }
    int f = GetFaceNumberRaw();
    int g = GetSecondFaceNumber();
    // Equal numbers mean a single face. Returning here keeps the class steps below from running on
    // into the faces numbered after it.
    if (g == f) return f;
    if (id == FACE_PERSON_A) {
        if (c == 8) return g + 2;
        if (c >= 5 && c <= 7) return g + 1;
        if (c >= 1) return g;
        return f;
    }
    int k = GetClassFaceOffset(c, id == FACE_PERSON_B ? 4 : 2);
    // These two persons do not follow their own class: they take the second face while officer 517
    // exists with class grade 3 or 4.
    if (id == 1017 || id == 1018) {
        COfficer& officer = GetOfficerById(FACE_PERSON_B);
        int grade = officer.GetClassGrade();
        return officer.bExists() && (grade == 3 || grade == 4) ? g : f;
    }
    // Step 1 is the second face itself and later steps count on from it. For person 517 with a
    // second face of 600, class 4 shows 600, class 7 shows 601 and class 8 shows 602; with two
    // variants the step is at most 1.
    return k != 0 ? g + k - 1 : f;
}

// Writes the protagonist's table, not this person, and has to run before GetFaceNumber reads the
// slots. The row numbers are taken raw because GetFaceNumber would itself look into the slots
// being filled.
void CPerson::InitProtagonistFaces() const {
    CProtagonist& state = GetProtagonistTable();
    int f = GetFaceNumberRaw();
    int g = GetSecondFaceNumber();
    state.SetFaceSlot(0, f);
    int id = GetId();
    bool steps = g != f && (id == FACE_PERSON_A || id == FACE_PERSON_B);
    // With faces 40 and 300, persons 516 and 517 get the slots 40, 300, 301, 302, and others get
    // 40, 300, 300, 300. With equal numbers the four slots are the same.
    for (int i = 1; i < 4; ++i) state.SetFaceSlot(i, g == f ? f : (steps ? g + i - 1 : g));
}

// ------------------------------------------------------------------- classes

int CPerson::HasNoClass() const { return GetClass() == 0; }
// Classes run in four ladders, 1 to 8, 9 to 13, 14 to 18 and 19 to 23; this leaves out the lowest
// rung of each and class 0.
int CPerson::IsClassPastFirstStep() const {
    int c = GetClass();
    return (c >= 2 && c <= 8) || (c >= 10 && c <= 13) || (c >= 15 && c <= 18) || (c >= 20 && c <= 23);
}
int CPerson::IsClassInLowerFour() const {
    int c = GetClass();
    return (c >= 1 && c <= 4) || c == 9 || c == 10 || c == 14 || c == 15 || c == 19 || c == 20;
}
// Adds classes 5, 11, 16 and 21 to the lower four. Together with the upper set it covers classes 1
// to 23 without overlap, so the two lists must be changed together.
int CPerson::IsClassInLowerFive() const {
    int c = GetClass();
    return (c >= 1 && c <= 5) || (c >= 9 && c <= 11) || (c >= 14 && c <= 16) || (c >= 19 && c <= 21);
}
int CPerson::IsClassInUpperSet() const { return InSet(GetClass(), {6, 7, 8, 12, 13, 17, 18, 22, 23}); }
int CPerson::IsClassInTopSet() const { return InSet(GetClass(), {8, 13, 18, 23}); }
// Grades 3 and 4 together are the upper set, and grade 4 alone is the top set.
int CPerson::GetClassGrade() const {
    int c = GetClass();
    if (InSet(c, {1, 2, 3, 9, 14, 19})) return 1;
    if (InSet(c, {4, 5, 10, 11, 15, 16, 20, 21})) return 2;
    if (InSet(c, {6, 7, 12, 17, 22})) return 3;
    if (InSet(c, {8, 13, 18, 23})) return 4;
    return 0;
}
// Maps a class of the three shorter ladders to its equal among 1 to 8: 9 becomes 2, 16 becomes 5,
// 22 becomes 6. Classes 1, 3 and 7 have no counterpart there and stand for themselves, and an
// unknown class gives 0.
int GetBaseClassOf(int c) {
    if (c == 1 || c == 3 || c == 7) return c;
    if (InSet(c, {2, 9, 14, 19})) return 2;
    if (InSet(c, {4, 10, 15, 20})) return 4;
    if (InSet(c, {5, 11, 16, 21})) return 5;
    if (InSet(c, {6, 12, 17, 22})) return 6;
    if (InSet(c, {8, 13, 18, 23})) return 8;
    return 0;
}
int CPerson::GetBaseClass() const { return GetBaseClassOf(GetClass()); }

// ------------------------------------------------------------ core flag word

int CPerson::CoreFlag(uint32_t mask) const { return ((m_core ? *m_core : kNoCore).flags & mask) ? 1 : 0; }
void CPerson::SetCoreFlag(uint32_t mask, int flag) {
    if (PersonCoreRecord* c = Writable(m_core)) {
        if (flag) c->flags |= mask;
        else c->flags &= ~mask;
    }
}

void CPerson::SetDebuted(int flag) {
    SetCoreFlag(CORE_DEBUTED, flag);
    // A debut implies an appearance, but taking the debut back leaves the appearance set.
    if (flag) SetCoreFlag(CORE_APPEARED, 1);
}

void CPerson::SetConfined(int flag) {
    SetCoreFlag(CORE_CONFINED, flag);
    // A confined person can neither travel nor visit, so both entries are ended; release does not
    // bring them back. The read-only test is needed here because the flag write above checks for
    // itself, whereas the traveller table is changed directly.
    if (!flag || m_readOnly) return;
    CTravellerTable& travellers = GetTravellerTable();
    int id = GetId();
    travellers.EndJourney(travellers.FindTravellerOfPerson(id));
    travellers.ClearVisitor(travellers.FindVisitorIndex(id));
}

int CPerson::GetHomePlaceId() const { return Field((m_core ? *m_core : kNoCore).flags, CORE_HOME_PLACE_MASK); }
// Writes the place of this one person. An officer's SetHomePlace also moves the spouse, who in
// turn is moved with this method.
void CPerson::SetHomePlaceBits(int place) {
    if (PersonCoreRecord* c = Writable(m_core)) SetField(c->flags, CORE_HOME_PLACE_MASK, static_cast<uint32_t>(place));
}

void CPerson::ClearMonthlyFlags() {
    if (PersonCoreRecord* c = Writable(m_core))
        c->flags &= ~(CORE_MONTHLY_INTERACTION | CORE_TEA_PARTY | CORE_UNDER_TREATMENT | CORE_MONTHLY_27);
}

// ----------------------------------------------------------- other core row

namespace {
uint32_t SkillWord(const PersonCoreRecord& c, int skill) { return skill < 8 ? c.skillsLow : c.skillsHigh; }
// Each word holds eight skills of 3 bits. Skill 10 lies in the high word at 10 & 7 = 2, so its
// mask is 7 shifted by 6.
uint32_t SkillMask(int skill) { return 7u << (3 * (skill & 7)); }
}  // namespace

int CPerson::GetRawSkillLevel(int skill) const {
    if (!bIsValidSkillIndex(skill)) return 0;
    const PersonCoreRecord& c = m_core ? *m_core : kNoCore;
    return Field(SkillWord(c, skill), SkillMask(skill));
}
// Illness takes one level off the value read, never below 0. The stored level stays, so recovery
// needs no repair; code that writes a level back must start from the raw one.
int CPerson::GetSkillLevel(int skill) const {
    int level = GetRawSkillLevel(skill);
    return bIsIll() ? Floor0(level - 1) : level;
}
void CPerson::SetSkillLevel(int skill, int level) {
    if (!bIsValidSkillIndex(skill)) return;
    if (PersonCoreRecord* c = Writable(m_core)) {
        uint32_t& w = skill < 8 ? c->skillsLow : c->skillsHigh;
        // The 3-bit field could hold 7, but levels end at 5.
        SetField(w, SkillMask(skill), static_cast<uint32_t>(Cap(Floor0(level), 5)));
    }
}
void CPerson::RaiseSkillLevel(int skill, int n) {
    int cap = IsProtagonist() ? 5 : 4;
    // The raw level is used so that a raise during illness does not store the temporary loss. A
    // person at 3 raised by 2 ends at 4, the protagonist at 5.
    int level = GetRawSkillLevel(skill);
    int raised = level + n;
    // A level already above the cap (a former protagonist's) is kept: a raise
    // never lowers it.
    if (raised > cap) raised = level > cap ? level : cap;
    SetSkillLevel(skill, raised);
}
// Code 0 stands for year 85, and the year of birth counts as age 1. In year 200 a code of 90 gives
// 200 - 175 + 1 = 26. A birth still to come also reads 1.
int CPerson::GetAge() const { return Floor0(GetYear() - (GetBirthYearCode() + 85)) + 1; }
int CPerson::GetBirthYearCode() const { return (m_core ? *m_core : kNoCore).birthCode; }
void CPerson::SetBirthYearCode(int code) {
    if (PersonCoreRecord* c = Writable(m_core)) c->birthCode = static_cast<uint8_t>(code);
}
// The birth is counted back from the year as shown, so that GetAge reads v
// again (a value below 1 reads 1, as every age does). An age the byte cannot
// reach keeps the oldest birth it holds rather than wrapping round to a
// young one.
void CPerson::SetBirthCodeFromValue(int v) { SetBirthYearCode(std::clamp(GetYear() - 85 + 1 - v, 0, 255)); }
int CPerson::GetDebutYear() const { return (m_core ? *m_core : kNoCore).debutYear; }

void CPerson::SetIntimacy(int v) {
    // Any intimacy other than 0 implies acquaintance; setting 0 does not take the acquaintance
    // back.
    if (v) SetAcquainted(1);
    if (PersonCoreRecord* c = Writable(m_core)) c->intimacy = static_cast<uint8_t>(Cap(Floor0(v), 100));
}

// -------------------------------------------------------- extra and tactics

namespace {
// Entry 10 is bit 2 of byte 1. There is no range test here, so callers check the index against
// their table's count first.
int TestBit(const uint8_t* bits, int n) { return (bits[n / 8] >> (n % 8)) & 1; }
void PutBit(uint8_t* bits, int n, int flag) {
    if (flag) bits[n / 8] = static_cast<uint8_t>(bits[n / 8] | (1u << (n % 8)));
    else bits[n / 8] = static_cast<uint8_t>(bits[n / 8] & ~(1u << (n % 8)));
}
}  // namespace

void CPerson::SetKnowsTechnique(int n, int flag) {
    if (n < 0 || n >= TECHNIQUE_COUNT) return;
    if (PersonExtraRecord* e = Writable(m_extra)) PutBit(e->techniques, n, flag);
}
int CPerson::KnowsTechnique(int n) const {
    if (n < 0 || n >= TECHNIQUE_COUNT) return 0;
    return TestBit((m_extra ? *m_extra : kNoExtra).techniques, n);
}
void CPerson::SetHoldsTitle(int n, int flag) {
    if (n < 0 || n >= TITLE_COUNT) return;
    if (PersonExtraRecord* e = Writable(m_extra)) PutBit(e->titles, n, flag);
}
int CPerson::HoldsTitle(int n) const {
    if (n < 0 || n >= TITLE_COUNT) return 0;
    return TestBit((m_extra ? *m_extra : kNoExtra).titles, n);
}
void CPerson::SetTactic(int n, int flag) {
    if (n < 0 || n >= TACTIC_COUNT) return;
    if (PersonTacticRecord* t = Writable(m_tactic)) PutBit(t->bits, n, flag);
}
int CPerson::HasTactic(int n) const {
    if (n < 0 || n >= TACTIC_COUNT) return 0;
    return TestBit((m_tactic ? *m_tactic : kNoTactic).bits, n);
}
// Three stretches of the catalogue belong to persons: titles, techniques and tactics. Entry 940 is
// technique 940 - 933 = 7. Ids between or beyond these stretches answer 0.
int CPerson::HasCatalogueEntry(int id) const {
    if (id >= 800 && id <= 862) return HoldsTitle(id - 800);
    if (id >= 933 && id <= 1002) return KnowsTechnique(id - 933);
    if (id >= 1003 && id <= 1063) return HasTactic(id - 1003);
    return 0;
}

// The first 14 codes are techniques and the last three are titles. A code at or above its table's
// count is an empty slot. Codes only add knowledge; what the person already has is not cleared.
void CPerson::ApplySkillArtCodes(const uint16_t codes[17]) {
    for (int i = 0; i < 14; ++i)
        if (codes[i] < TECHNIQUE_COUNT) SetKnowsTechnique(codes[i], 1);
    for (int i = 14; i < 17; ++i)
        if (codes[i] < TITLE_COUNT) SetHoldsTitle(codes[i], 1);
}

void CPerson::ApplyStartCodes(const uint16_t tacticCodes[15], const uint16_t artCodes[17]) {
    ApplySkillArtCodes(artCodes);
    // Someone whose debut year has been reached counts as having appeared even when the debut flag
    // is not set.
    if (bHasDebuted() || GetDebutYear() <= GetYearIndex()) SetCoreFlag(CORE_APPEARED, 1);
    ClearJob();
    for (int i = 0; i < 15; ++i)
        if (tacticCodes[i] < TACTIC_COUNT) SetTactic(tacticCodes[i], 1);
}

// ---------------------------------------------------------------- status row

#define STATUS_ROW (m_status ? *m_status : kNoStatus)

int CPerson::GetTrait0() const { return Field(STATUS_ROW.traits, TRAIT_0_MASK); }
int CPerson::GetPreference() const { return Field(STATUS_ROW.traits, TRAIT_PREFERENCE_MASK); }
int CPerson::GetGreed() const { return Field(STATUS_ROW.traits, TRAIT_GREED_MASK); }
int CPerson::GetTemperament() const { return Field(STATUS_ROW.traits, TRAIT_TEMPERAMENT_MASK); }
int CPerson::GetDuty() const { return Field(STATUS_ROW.traits, TRAIT_DUTY_MASK); }
int CPerson::GetSpirit() const { return Field(STATUS_ROW.traits, TRAIT_SPIRIT_MASK); }
int CPerson::GetPrinciple() const { return Field(STATUS_ROW.traits, TRAIT_PRINCIPLE_MASK); }
int CPerson::GetTrait16() const { return Field(STATUS_ROW.traits, TRAIT_PRUDENCE_MASK); }
int CPerson::GetServiceInclination() const { return Field(STATUS_ROW.traits, TRAIT_SERVICE_MASK); }
int CPerson::GetKind() const { return Field(STATUS_ROW.traits, TRAIT_KIND_MASK); }

int CPerson::GetDrinking() const { return Field(STATUS_ROW.traits, TRAIT_DRINKING_MASK); }

// The scripts' trait setters: the argument's low bits, as the field allows.
void CPerson::SetTrait(uint32_t mask, int v) {
    if (PersonStatusRecord* s = Writable(m_status)) SetField(s->traits, mask, static_cast<uint32_t>(v));
}
void CPerson::SetPreference(int v) { SetTrait(TRAIT_PREFERENCE_MASK, v); }
void CPerson::SetGreed(int v) { SetTrait(TRAIT_GREED_MASK, v); }
void CPerson::SetDrinking(int v) { SetTrait(TRAIT_DRINKING_MASK, v); }
void CPerson::SetTemperament(int v) { SetTrait(TRAIT_TEMPERAMENT_MASK, v); }
void CPerson::SetDuty(int v) { SetTrait(TRAIT_DUTY_MASK, v); }
void CPerson::SetSpirit(int v) { SetTrait(TRAIT_SPIRIT_MASK, v); }
void CPerson::SetPrinciple(int v) { SetTrait(TRAIT_PRINCIPLE_MASK, v); }
void CPerson::SetServiceInclination(int v) { SetTrait(TRAIT_SERVICE_MASK, v); }
void CPerson::SetKind(int v) { SetTrait(TRAIT_KIND_MASK, v); }
void CPerson::SetOrigin(int v) {
    if (PersonStatusRecord* s = Writable(m_status)) SetField(s->status, STATUS_ORIGIN_MASK, static_cast<uint32_t>(v));
}
void CPerson::SetLuck(int v) {
    if (PersonStatusRecord* s = Writable(m_status)) SetField(s->status, STATUS_LUCK_MASK, static_cast<uint32_t>(v));
}
int CPerson::GetLuck() const { return Field(STATUS_ROW.status, STATUS_LUCK_MASK); }
int CPerson::GetDeathCauseBit() const { return Field(STATUS_ROW.status, STATUS_DEATH_CAUSE); }

int CPerson::GetFormerRelationFlag() const { return Field(STATUS_ROW.status, STATUS_FORMER_RELATION_MASK); }
void CPerson::SetFormerRelationFlag(int v) {
    if (PersonStatusRecord* s = Writable(m_status))
        SetField(s->status, STATUS_FORMER_RELATION_MASK, static_cast<uint32_t>(v));
}
int CPerson::GetOrigin() const { return Field(STATUS_ROW.status, STATUS_ORIGIN_MASK); }
int CPerson::GetVassalStatus() const { return Field(STATUS_ROW.status, STATUS_STANDING_MASK); }
int CPerson::bIsQualified() const { return Field(STATUS_ROW.status, STATUS_QUALIFIED); }
int CPerson::bIsInArmy() const { return Field(STATUS_ROW.status, STATUS_IN_ARMY); }
int CPerson::GetJobStatus() const { return Field(STATUS_ROW.status, STATUS_JOB_STATUS_MASK); }
void CPerson::SetJobStatus(int n) {
    // A person without a class cannot have a job status, whatever is asked for, so the class has
    // to be set first.
    if (HasNoClass()) n = 0;
    if (PersonStatusRecord* s = Writable(m_status))
        SetField(s->status, STATUS_JOB_STATUS_MASK, static_cast<uint32_t>(n));
}
void CPerson::ClearJobStatus() {
    if (PersonStatusRecord* s = Writable(m_status)) SetField(s->status, STATUS_JOB_STATUS_MASK, 0);
}

namespace {
// Any non-zero flag sets the bit. A field write keeps the low bits of its value, so a flag of 2
// would clear a one-bit field.
void PutFlag(uint32_t& word, uint32_t mask, int flag) {
    if (flag) word |= mask;
    else word &= ~mask;
}
}  // namespace

void CPerson::SetDeathSentence(int flag) {
    if (PersonStatusRecord* s = Writable(m_status)) PutFlag(s->status, STATUS_DEATH_SENTENCE, flag);
}
int CPerson::bHasDeathSentence() const { return Field(STATUS_ROW.status, STATUS_DEATH_SENTENCE); }
void CPerson::SetReleased(int flag) {
    if (PersonStatusRecord* s = Writable(m_status)) PutFlag(s->status, STATUS_RELEASED, flag);
}
int CPerson::bIsReleased() const { return Field(STATUS_ROW.status, STATUS_RELEASED); }
void CPerson::SetQualified(int flag) {
    if (PersonStatusRecord* s = Writable(m_status)) PutFlag(s->status, STATUS_QUALIFIED, flag);
}
void CPerson::SetBattleMark(int flag) {
    if (PersonStatusRecord* s = Writable(m_status)) PutFlag(s->status, STATUS_BATTLE_MARK, flag);
}
int CPerson::bHasBattleMark() const { return Field(STATUS_ROW.status, STATUS_BATTLE_MARK); }
uint32_t CPerson::GetStatusWord() const { return STATUS_ROW.status; }
int CPerson::GetFormerVassalFlag() const { return Field(STATUS_ROW.status, STATUS_FORMER_VASSAL_MASK); }
void CPerson::SetFormerVassalFlag(int v) {
    if (PersonStatusRecord* s = Writable(m_status))
        SetField(s->status, STATUS_FORMER_VASSAL_MASK, static_cast<uint32_t>(v));
}
int CPerson::GetWeapon() const { return Field(STATUS_ROW.status, STATUS_WEAPON_MASK); }
void CPerson::SetWeapon(int w) {
    if (PersonStatusRecord* s = Writable(m_status)) SetField(s->status, STATUS_WEAPON_MASK, static_cast<uint32_t>(w));
}
int CPerson::HasCertificateFlag() const { return Field(STATUS_ROW.status, STATUS_CERTIFIED); }
void CPerson::SetCertified(int flag) {
    // The protagonist's certificate is his sect's scroll, and IsCertified reads it from there. The
    // status bit is written as well, and it is the one that counts for other persons.
    if (IsProtagonist()) {
        int school = GetSchool();
        if (bIsValidSectIndex(school)) GetMartialSectTable().SetMasteryScroll(school, flag);
    }
    if (PersonStatusRecord* s = Writable(m_status)) PutFlag(s->status, STATUS_CERTIFIED, flag);
}
int CPerson::IsCertified() const {
    if (IsProtagonist()) return GetMartialSectTable().bHasMasteryScroll(GetSchool());
    return HasCertificateFlag();
}
const std::string& CPerson::GetPreferenceName() const {
    // Weapons, works of art, books and goods from the western regions, for the preferences 0 to 3.
    // The preference is used as the index without a test, so the order must match the stored
    // values.
    static const std::string* names[4] = {&Big5("武具"), &Big5("藝術品"), &Big5("書物"), &Big5("西域物")};
    return *names[GetPreference()];
}
int CPerson::IsStatusFlag26Set() const { return Field(STATUS_ROW.status, STATUS_FLAG_26); }
void CPerson::SetStatusFlag26(int flag) {
    if (PersonStatusRecord* s = Writable(m_status)) SetField(s->status, STATUS_FLAG_26, flag ? 1u : 0u);
}

int CPerson::GetMeetingCondition() const { return Field(STATUS_ROW.status, STATUS_MEETING_CONDITION_MASK); }
void CPerson::SetMeetingCondition(int v) {
    if (PersonStatusRecord* s = Writable(m_status))
        SetField(s->status, STATUS_MEETING_CONDITION_MASK, static_cast<uint32_t>(v));
}

int CPerson::GetTemperBase() const { return STATUS_ROW.temperBase; }
void CPerson::SetTemperBase(int v) {
    // A value outside 0 to 99 is ignored and the old one stays; it is not drawn to the nearest
    // limit as loyalty or ambition are.
    if (v < 0 || v >= 100) return;
    if (PersonStatusRecord* s = Writable(m_status)) s->temperBase = static_cast<uint8_t>(v);
}
int CPerson::GetTemperValue() const { return STATUS_ROW.temperValue; }
void CPerson::SetTemperValue(int v) {
    if (v < 0 || v >= 100) return;
    if (PersonStatusRecord* s = Writable(m_status)) s->temperValue = static_cast<uint8_t>(v);
}
int CPerson::GetFame() const { return STATUS_ROW.fame; }
// Stores the value as it comes. The limits are kept by the two methods below: adding 10 to 95
// gives 100, and taking 10 from 5 gives 0. Notoriety works the same way.
void CPerson::SetFame(int v) {
    if (PersonStatusRecord* s = Writable(m_status)) s->fame = static_cast<uint8_t>(v);
}
int CPerson::nAddFame(int n) {
    SetFame(Cap(GetFame() + n, 100));
    return GetFame();
}
int CPerson::nSubFame(int n) {
    SetFame(Floor0(GetFame() - n));
    return GetFame();
}
int CPerson::GetNotoriety() const { return STATUS_ROW.notoriety; }
void CPerson::SetNotoriety(int v) {
    if (PersonStatusRecord* s = Writable(m_status)) s->notoriety = static_cast<uint8_t>(v);
}
int CPerson::nAddNotoriety(int n) {
    SetNotoriety(Cap(GetNotoriety() + n, 100));
    return GetNotoriety();
}
int CPerson::nSubNotoriety(int n) {
    SetNotoriety(Floor0(GetNotoriety() - n));
    return GetNotoriety();
}
int CPerson::nGetHealth() const {
    // Only the protagonist has a stored health; others count as 100. Illness is an upper limit of
    // 80, not a deduction, so an ill protagonist at 60 stays at 60.
    int health = IsProtagonist() ? GetProtagonistTable().GetHealth() : 100;
    return bIsIll() && health > 80 ? 80 : health;
}
int CPerson::GetBaseAbility(int i) const { return i >= 0 && i < 5 ? STATUS_ROW.abilities[i] : 0; }
void CPerson::SetBaseAbility(int i, int v) {
    if (i < 0 || i >= 5 || v < 0 || v > 100) return;
    if (PersonStatusRecord* s = Writable(m_status)) s->abilities[i] = static_cast<uint8_t>(v);
}
void CPerson::AddBaseAbility(int i, int n) {
    if (i < 0 || i >= 5) return;
    SetBaseAbility(i, Cap(GetBaseAbility(i) + n, 100));
}
void CPerson::SubBaseAbility(int i, int n) {
    if (i < 0 || i >= 5) return;
    int v = GetBaseAbility(i) - n;
    // An ability is not worn down below 1: 5 less 8 gives 1. The limit must be applied before the
    // setter, which would refuse a negative number and leave the old value.
    SetBaseAbility(i, v < 1 ? 1 : v);
}
int CPerson::GetMerchantMerit() const { return STATUS_ROW.merchantMerit; }
void CPerson::SetMerchantMerit(int n) {
    if (PersonStatusRecord* s = Writable(m_status)) s->merchantMerit = static_cast<uint16_t>(Cap(Floor0(n), MERIT_CAP));
}
int CPerson::GetBandMerit() const { return STATUS_ROW.bandMerit; }
void CPerson::SetBandMerit(int n) {
    if (PersonStatusRecord* s = Writable(m_status)) s->bandMerit = static_cast<uint16_t>(Cap(Floor0(n), MERIT_CAP));
}
int CPerson::GetNavyMerit() const { return STATUS_ROW.navyMerit; }
void CPerson::SetNavyMerit(int n) {
    if (PersonStatusRecord* s = Writable(m_status)) s->navyMerit = static_cast<uint16_t>(Cap(Floor0(n), MERIT_CAP));
}
// Without a status row the answer must be the "none" id, because 0 is the id of a real faction.
int CPerson::GetFactionId() const { return m_status ? m_status->faction : FACTION_NONE; }
int CPerson::GetFactionKind() const { return ::GetFactionKind(GetFactionId()); }
int CPerson::GetMerchantHouseIndex() const {
    int f = GetFactionId();
    return bIsMerchantHouseFactionId(f) ? FactionIdToMerchantHouseIndex(f) : MERCHANT_HOUSE_NONE;
}
int CPerson::GetMountainBandIndex() const {
    int f = GetFactionId();
    return bIsMountainBandFactionId(f) ? FactionIdToMountainBandIndex(f) : BAND_NONE;
}
int CPerson::GetWaterBandIndex() const {
    int f = GetFactionId();
    return bIsWaterBandFactionId(f) ? FactionIdToWaterBandIndex(f) : BAND_NONE;
}
int CPerson::GetStoredSuperior() const { return m_status ? m_status->superior : PERSON_NONE; }
int CPerson::GetLoyalty() const { return STATUS_ROW.loyalty; }
void CPerson::SetLoyalty(int v) {
    if (PersonStatusRecord* s = Writable(m_status)) s->loyalty = static_cast<uint8_t>(Cap(Floor0(v), 100));
}
int CPerson::nAddLoyalty(int n) {
    SetLoyalty(Cap(GetLoyalty() + n, 100));
    return GetLoyalty();
}
int CPerson::nSubLoyalty(int n) {
    SetLoyalty(Floor0(GetLoyalty() - n));
    return GetLoyalty();
}
int CPerson::GetAmbition() const { return STATUS_ROW.ambition; }
void CPerson::SetAmbition(int v) {
    if (PersonStatusRecord* s = Writable(m_status)) s->ambition = static_cast<uint8_t>(Cap(Floor0(v), 100));
}
int CPerson::GetStipendValue() const { return STATUS_ROW.stipend; }
void CPerson::SetStipendValue(int n) {
    if (PersonStatusRecord* s = Writable(m_status)) s->stipend = static_cast<uint16_t>(Cap(Floor0(n), MERIT_CAP));
}

// The merit of a sub-vassal's faction kind: his superior takes two tenths
// first, up the chain of sub-vassals.
namespace {
// Shared by the merchant, band and navy merits, which differ in the getter and setter passed in.
// The last argument is the caller's own function, through which the superior's share climbs in the
// same merit.
int AddMeritWithShare(CPerson& person, int n, int depth, int (CPerson::*get)() const, void (CPerson::*set)(int),
                      int (*add)(CPerson&, int, int)) {
    int keep = n;
    // Only a sub-vassal, standing 2, gives a share. The depth limit ends the recursion when
    // superiors point at each other in a circle.
    if (person.GetVassalStatus() == 2 && depth < MAX_SUPERIOR_CHAIN) {
        int superior = person.GetStoredSuperior();
        if (bIsPersonId(superior) && superior != person.GetId()) {
            CPerson& s = GetPerson(superior);
            // A superior who is dead, missing or not yet debuted takes nothing, and the full
            // amount stays here.
            if (s.bExists()) {
                // Of 50 the superior gets 10 and 40 stay. If the superior is a sub-vassal too, he
                // passes on 2 of his 10 and keeps 8. The division rounds down, so amounts below 5
                // give no share.
                int share = n * 2 / 10;
                add(s, share, depth + 1);
                keep = n - share;
            }
        }
    }
    (person.*set)(Cap((person.*get)() + keep, MERIT_CAP));
    // Reads the value back, so the caller sees the capped merit, or the unchanged one if nothing
    // could be written.
    return (person.*get)();
}

int AddMerchantMeritAt(CPerson& p, int n, int depth) {
    return AddMeritWithShare(p, n, depth, &CPerson::GetMerchantMerit, &CPerson::SetMerchantMerit, AddMerchantMeritAt);
}
int AddBandMeritAt(CPerson& p, int n, int depth) {
    return AddMeritWithShare(p, n, depth, &CPerson::GetBandMerit, &CPerson::SetBandMerit, AddBandMeritAt);
}
int AddNavyMeritAt(CPerson& p, int n, int depth) {
    return AddMeritWithShare(p, n, depth, &CPerson::GetNavyMerit, &CPerson::SetNavyMerit, AddNavyMeritAt);
}
int AddWarriorMeritAt(CPerson& p, int n, int depth);
}  // namespace

void CPerson::SetOwnMerit(int n) {
    // Members of a force and persons without a faction have no merit at this level, so nothing is
    // written. COfficer's version covers both cases with the warrior merit.
    switch (GetFactionKind()) {
    case FACTION_KIND_MERCHANT_HOUSE: SetMerchantMerit(n); break;
    case FACTION_KIND_MOUNTAIN_BAND: SetBandMerit(n); break;
    case FACTION_KIND_WATER_BAND: SetNavyMerit(n); break;
    default: break;
    }
}
int CPerson::GetOwnMerit() const {
    switch (GetFactionKind()) {
    case FACTION_KIND_MERCHANT_HOUSE: return GetMerchantMerit();
    case FACTION_KIND_MOUNTAIN_BAND: return GetBandMerit();
    case FACTION_KIND_WATER_BAND: return GetNavyMerit();
    default: return 0;
    }
}
int CPerson::nAddOwnMerit(int n) {
    switch (GetFactionKind()) {
    case FACTION_KIND_MERCHANT_HOUSE: return AddMerchantMeritAt(*this, n, 0);
    case FACTION_KIND_MOUNTAIN_BAND: return AddBandMeritAt(*this, n, 0);
    case FACTION_KIND_WATER_BAND: return AddNavyMeritAt(*this, n, 0);
    default: return 0;
    }
}
// A loss is borne by this person alone; unlike a gain, no part of it goes to the superior.
void CPerson::SubOwnMerit(int n) { SetOwnMerit(Floor0(GetOwnMerit() - n)); }

int CPerson::nAddMerchantMerit(int n) { return AddMerchantMeritAt(*this, n, 0); }
int CPerson::nAddBanditMerit(int n) { return AddBandMeritAt(*this, n, 0); }
int CPerson::nAddNavyMerit(int n) { return AddNavyMeritAt(*this, n, 0); }
void CPerson::SubMerchantMerit(int n) { SetMerchantMerit(Floor0(GetMerchantMerit() - n)); }
void CPerson::SubBanditMerit(int n) { SetBandMerit(Floor0(GetBandMerit() - n)); }
void CPerson::SubNavyMerit(int n) { SetNavyMerit(Floor0(GetNavyMerit() - n)); }

void CPerson::SetMeritOfKind(int kind, int n) {
    switch (kind) {
    case 0: SetWarriorMerit(n); break;
    case 1: SetMerchantMerit(n); break;
    case 2: SetBandMerit(n); break;
    case 3: SetNavyMerit(n); break;
    default: break;
    }
}
int CPerson::GetMeritOfKind(int kind) const {
    switch (kind) {
    case 0: return GetWarriorMerit();
    case 1: return GetMerchantMerit();
    case 2: return GetBandMerit();
    case 3: return GetNavyMerit();
    default: return 0;
    }
}
// Gains go through the adding methods and so share with the superior, while SetMeritOfKind and
// SubMeritOfKind change this person only. An unknown kind does nothing.
void CPerson::AddMeritOfKind(int kind, int n) {
    switch (kind) {
    case 0: nAddWarriorMerit(n); break;
    case 1: nAddMerchantMerit(n); break;
    case 2: nAddBanditMerit(n); break;
    case 3: nAddNavyMerit(n); break;
    default: break;
    }
}
void CPerson::SubMeritOfKind(int kind, int n) {
    switch (kind) {
    case 0: SubWarriorMerit(n); break;
    case 1: SubMerchantMerit(n); break;
    case 2: SubBanditMerit(n); break;
    case 3: SubNavyMerit(n); break;
    default: break;
    }
}

// ------------------------------------------------------------------- job row

#define JOB_ROW (m_job ? *m_job : kNoJob)

int CPerson::HasJob(int type) const {
    int status = GetJobStatus();
    // The job row can still name a type after the job has ended, so the type counts only while the
    // job status is 1 or 2.
    return (status == 1 || status == 2) && GetJobType() == type ? 1 : 0;
}
int CPerson::GetJobType() const { return m_job ? m_job->jobType : JOB_NONE; }
int CPerson::GetJobDaysLeft() const { return m_job ? m_job->daysLeft : 255; }
void CPerson::SetJobDaysLeft(int n, int force) {
    // 255 means that no days are being counted. Such a job cannot be given a number of days here.
    if (GetJobDaysLeft() == 255) return;
    if (IsProtagonist() && !force) return;
    // The cap of 254 keeps a long term from turning into the 255 mark.
    if (PersonJobRecord* j = Writable(m_job)) j->daysLeft = static_cast<uint8_t>(Cap(Floor0(n), 254));
}
void CPerson::CountDownJobDays() {
    if (GetJobDaysLeft() == 255) return;
    if (PersonJobRecord* j = Writable(m_job))
        if (j->daysLeft > 0) --j->daysLeft;
}
int CPerson::GetJobResult() const { return JOB_ROW.result; }
void CPerson::SetJobResult(int n) {
    // 65535 is the mark of a job whose target is gone; any other result is
    // held to 60000.
    const int v = n == JOB_RESULT_TARGET_GONE ? n : Cap(Floor0(n), MERIT_CAP);
    if (PersonJobRecord* j = Writable(m_job)) j->result = static_cast<uint16_t>(v);
}
int CPerson::nAddJobResult(int n) {
    SetJobResult(Cap(GetJobResult() + n, MERIT_CAP));
    return GetJobResult();
}
int CPerson::nSubJobResult(int n) {
    SetJobResult(Floor0(GetJobResult() - n));
    return GetJobResult();
}
int CPerson::nSubJobFunds(int n) {
    if (PersonJobRecord* j = Writable(m_job)) j->fundsLeft = static_cast<uint16_t>(Floor0(j->fundsLeft - n));
    return JOB_ROW.fundsLeft;
}
int CPerson::nAddJobFunds(int n) {
    if (PersonJobRecord* j = Writable(m_job))
        j->fundsLeft = static_cast<uint16_t>(Cap(Floor0(j->fundsLeft + n), MERIT_CAP));
    return JOB_ROW.fundsLeft;
}
int CPerson::GetJobFundsLeft() const { return JOB_ROW.fundsLeft; }
int CPerson::GetJobFundsAtStart() const { return JOB_ROW.fundsAtStart; }
int CPerson::GetJobClient() const { return m_job ? m_job->client : PERSON_NONE; }
int CPerson::GetJobTarget() const { return JOB_ROW.target; }
int CPerson::GetJobSecondTarget() const { return JOB_ROW.secondTarget; }
void CPerson::SetJobTarget(int target) {
    if (PersonJobRecord* j = Writable(m_job)) j->target = static_cast<uint16_t>(target);
}
void CPerson::SetJobSecondTarget(int target) {
    if (PersonJobRecord* j = Writable(m_job)) j->secondTarget = static_cast<uint16_t>(target);
}
int CPerson::GetJobTermByte() const { return JOB_ROW.term; }
void CPerson::SetJobTermByte(int days) {
    if (PersonJobRecord* j = Writable(m_job)) j->term = static_cast<uint8_t>(days);
}
int CPerson::IsJobLeader() const { return JOB_ROW.leaderBits & 1; }
// The client's faction is kept in the status row, not in the job row like the rest of the job, so
// it depends on a different pointer.
int CPerson::GetJobClientFaction() const { return m_status ? m_status->jobClientFaction : FACTION_NONE; }

// --------------------------------------------------------------- townsperson

int CTownsperson::bExists() const {
    uint32_t flags = (m_core ? *m_core : kNoCore).flags;
    // Present means debuted and neither dead nor missing. A person marked missing by marriage
    // therefore stops existing in this sense.
    return (flags & CORE_DEBUTED) && !(flags & (CORE_DEAD | CORE_MISSING)) ? 1 : 0;
}
void CTownsperson::MeetProtagonist() {
    if (IsAcquainted()) return;
    SetAcquainted(1);
    // The first meeting brings an intimacy of at least 1. Later meetings return above, so repeated
    // calls add nothing.
    if (GetIntimacy() == 0) AddIntimacy(1);
}
int CTownsperson::GetIntimacy() const { return (m_core ? *m_core : kNoCore).intimacy; }
void CTownsperson::AddIntimacy(int n) {
    if (n) SetAcquainted(1);
    if (PersonCoreRecord* c = Writable(m_core)) c->intimacy = static_cast<uint8_t>(Cap(c->intimacy + n, 100));
}
void CTownsperson::ReduceIntimacy(int n) {
    if (PersonCoreRecord* c = Writable(m_core)) {
        if (c->intimacy == 0) return;
        int v = c->intimacy - n;
        // Once there is any intimacy it does not fall back to 0: 3 less 5 leaves 1. A 0 is left
        // alone above, so a reduction cannot create intimacy either.
        c->intimacy = static_cast<uint8_t>(v < 1 ? 1 : v);
    }
}
// Each level lets its base attach first and then adds its own rows. A new row needs its pointer
// set at the level that owns it, or its getters read the empty row.
void CTownsperson::AttachRecords(const PersonRecordDescriptor& rows) {
    CPerson::AttachRecords(rows);
    m_core = rows.core;
    m_extra = rows.extra;
}

// -------------------------------------------------------------- event person


int CEventPerson::GetForceIndex() const {
    int f = GetFactionId();
    // Force indexes and the faction ids of forces are the same numbers, so no conversion is
    // needed.
    return bIsForceFactionId(f) ? f : FORCE_NONE;
}
void CEventPerson::AttachRecords(const PersonRecordDescriptor& rows) {
    CTownsperson::AttachRecords(rows);
    m_status = rows.status;
    m_job = rows.job;
    m_tactic = rows.tactic;
}

// ------------------------------------------------------------------- officer

#define OFFICER_ROW (m_officer ? *m_officer : kNoOfficer)

void COfficer::AttachRecords(const PersonRecordDescriptor& rows) {
    CEventPerson::AttachRecords(rows);
    m_officer = rows.officer;
}
// The spouse lives where the officer lives, so the officer's own place is written first and then
// copied over.
void COfficer::SetHomePlace(int place) {
    SetHomePlaceBits(place);
    MoveSpouseToHome();
}
int COfficer::GetDeathYear() const { return OFFICER_ROW.deathYear; }
int COfficer::IsBeforeDeathYear() const { return GetYearIndex() < GetDeathYear() ? 1 : 0; }
void COfficer::SetOwnMerit(int n) {
    // A man without a faction keeps earning warrior merit, as one in a force does. The four
    // own-merit methods must agree on this test, or a gain would be stored in one merit and read
    // from another.
    if (GetFactionKind() == FACTION_KIND_FORCE || GetFactionKind() == FACTION_KIND_NONE) SetWarriorMerit(n);
    else CPerson::SetOwnMerit(n);
}
int COfficer::GetOwnMerit() const {
    if (GetFactionKind() == FACTION_KIND_FORCE || GetFactionKind() == FACTION_KIND_NONE) return GetWarriorMerit();
    return CPerson::GetOwnMerit();
}
int COfficer::nAddOwnMerit(int n) {
    if (GetFactionKind() == FACTION_KIND_FORCE || GetFactionKind() == FACTION_KIND_NONE) return nAddWarriorMerit(n);
    return CPerson::nAddOwnMerit(n);
}
void COfficer::SubOwnMerit(int n) {
    if (GetFactionKind() == FACTION_KIND_FORCE || GetFactionKind() == FACTION_KIND_NONE) SubWarriorMerit(n);
    else CPerson::SubOwnMerit(n);
}
void COfficer::SetWarriorMerit(int n) {
    if (OfficerRecord* o = Writable(m_officer)) o->warriorMerit = static_cast<uint16_t>(Cap(Floor0(n), MERIT_CAP));
}
int COfficer::GetWarriorMerit() const { return OFFICER_ROW.warriorMerit; }

namespace {
// Follows the same two-tenths rule as the other merits, but only officers hold warrior merit. A
// superior who is no officer is passed over and the full amount stays with this person.
int AddWarriorMeritAt(CPerson& p, int n, int depth) {
    int keep = n;
    if (p.GetVassalStatus() == 2 && depth < MAX_SUPERIOR_CHAIN) {
        int superior = p.GetStoredSuperior();
        if (bIsOfficerId(superior) && superior != p.GetId()) {
            CPerson& s = GetPerson(superior);
            if (s.bExists()) {
                int share = n * 2 / 10;
                AddWarriorMeritAt(s, share, depth + 1);
                keep = n - share;
            }
        }
    }
    p.SetWarriorMerit(Cap(p.GetWarriorMerit() + keep, MERIT_CAP));
    return p.GetWarriorMerit();
}
}  // namespace

int COfficer::nAddWarriorMerit(int n) { return AddWarriorMeritAt(*this, n, 0); }
void COfficer::SubWarriorMerit(int n) { SetWarriorMerit(Floor0(GetWarriorMerit() - n)); }
int COfficer::GetSchool() const { return OFFICER_ROW.school; }
int COfficer::GetSwordMaster() const { return OFFICER_ROW.swordMaster; }
int COfficer::GetPost() const { return OFFICER_ROW.post; }
void COfficer::SetPost(int post) {
    OfficerRecord* o = Writable(m_officer);
    if (!o) return;
    // The old post is read before it is overwritten, since its holder has to be settled
    // afterwards.
    int old = o->post;
    o->post = static_cast<uint8_t>(post);
    int id = GetId();
    if (bIsValidPostId(old)) {
        int force = GetForceIndex();
        // Without a force the old post simply falls vacant; inside one it goes to the force to
        // grant.
        if (!bIsForceIdInRange(force)) GetPostById(old).SetHolder(PERSON_NONE);
        else if (GetClass() != 8) GetForceByIndex(force).GrantPost(old);
        // A lord keeps holding the post he leaves.
    }
    if (bIsValidPostId(post)) {
        // Comes after the release above, so setting the same post again still ends with him as its
        // holder.
        GetPostById(post).SetHolder(id);
        return;
    }
    CPostTable& posts = GetPostTable();
    // Without a valid new post, any post that still names him is vacated, including one that a
    // lord kept in the step above.
    for (int i = 0; i < POST_COUNT; ++i)
        if (posts.GetHolder(i) == id) posts.GetPost(i).SetHolder(PERSON_NONE);
}
void COfficer::SetSchool(int school) {
    if (OfficerRecord* o = Writable(m_officer)) o->school = static_cast<uint8_t>(school);
}
void COfficer::SetSwordMaster(int id) {
    if (OfficerRecord* o = Writable(m_officer)) o->swordMaster = static_cast<uint16_t>(id);
}
void COfficer::SetSpouse(int id) {
    OfficerRecord* o = Writable(m_officer);
    if (!o) return;
    o->spouse = static_cast<uint16_t>(id);
    // Marriage takes the spouse off the stage: with the missing mark bExists answers 0.
    if (bIsPersonOrTownspersonId(id)) GetPersonTable().GetPersonOrTownsperson(id).SetMissing(1);
    // Reads the spouse from the row, so it must follow the write above.
    MoveSpouseToHome();
}
int COfficer::GetSpouseId() const {
    int spouse = OFFICER_ROW.spouse;
    // Ids from this limit up stand for no spouse, and the test must come before the person is
    // fetched. A dead spouse also reads as none, though the stored id remains.
    if (spouse >= FIRST_GENERIC_OPPONENT) return PERSON_NONE;
    if (GetPersonTable().GetPersonOrTownsperson(spouse).bIsDead()) return PERSON_NONE;
    return spouse;
}
int COfficer::bIsSectMaster() const {
    int school = GetSchool();
    return bIsValidSectIndex(school) && GetMartialSectTable().GetMasterId(school) == GetId() ? 1 : 0;
}

void COfficer::MoveSpouseToHome() {
    int spouse = OFFICER_ROW.spouse;
    // An officer entered as his own spouse is skipped, along with ids that name nobody.
    if (spouse >= FIRST_GENERIC_OPPONENT || spouse == GetId()) return;
    CPerson& s = GetPersonTable().GetPersonOrTownsperson(spouse);
    if (s.bIsDead()) return;
    // The spouse's own move must not bring this officer back in turn.
    s.SetHomePlaceBits(GetHomePlaceId());
}

int CPerson::nGetStipend() const {
    int cls = GetClass();
    // Classes 6 to 8 live on their castle, not on the stored stipend: a produce of 12340 gives
    // 123. If their home is no castle they get 0, even when a stipend is stored.
    if (cls >= 6 && cls <= 8) {
        int home = GetHomePlaceId();
        return bIsCastleId(home) ? GetCastleById(home).nGetProduce() / 100 : 0;
    }
    return GetStipendValue();
}


void CPerson::SetInArmy(int flag) {
    if (PersonStatusRecord* s = Writable(m_status)) PutFlag(s->status, STATUS_IN_ARMY, flag);
}

void CPerson::SetStandingBits(int standing, int superior) {
    if (PersonStatusRecord* s = Writable(m_status)) {
        // Standing and superior are written together, because the merit share reads both and would
        // otherwise pay an outdated superior. No other person's row is touched.
        SetField(s->status, STATUS_STANDING_MASK, static_cast<uint32_t>(standing));
        s->superior = static_cast<uint16_t>(superior);
    }
}
