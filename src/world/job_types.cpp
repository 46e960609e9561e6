/*
 * Keeps the constant tables of job types and commission kinds and works out from them who may take
 * a job, how long it runs, what it earns and how its target is named. The source rows are turned
 * into records once, on the first lookup, and later lookups share that result. Functions about a
 * person take the type, target and result from the person's record and then fetch the matching
 * row. The type number is the row's position, so the lists of type numbers here depend on the
 * table's order.
 */
#include "world/job_types.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "persons/daily_rand.h"
#include "sim/job_system.h"
#include "ui/message_text.h"
#include "world/catalogue.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/goods.h"
#include "world/item_table.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/trade_routes.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <cstring>

namespace {

// The table as written: the names in UTF-8, turned into the record's Big5
// field on first use; the flag words as the record keeps them.
struct JobTypeSource {
    const char* name;
    uint32_t flags;
    // Funds count tens of gold when a job's money is repaid. Standard is the result that earns
    // exactly the base value, and skills is a mask with one bit for each skill number.
    uint16_t funds, standard, skills, fee;
    uint8_t adminMerit, strategyMerit;
};

// The position of a row is its job type. Inserting or moving a row would shift the numbers tested
// in the switches below and in job_progress.cpp, such as 28 to 31 for the attack jobs, so the
// order must stay.
const JobTypeSource kJobTypes[JOB_TYPE_COUNT] = {
    {"修業", 0x90007001, 0, 1, 0x0000, 0, 0, 0},
    {"賣出兵糧", 0x9200EC01, 3, 1200, 0x2800, 0, 5, 0},
    {"籌措軍資金", 0x9100EC02, 3000, 7500, 0x2800, 0, 5, 0},
    {"提昇治安", 0x91002C83, 3000, 9, 0x2020, 0, 10, 0},
    {"開發農田", 0x91002C84, 3000, 12, 0x0200, 0, 10, 0},
    {"開發礦山", 0x91002C84, 3000, 12, 0x0400, 0, 10, 0},
    {"買進兵糧", 0x91006401, 3000, 8, 0x2800, 0, 5, 0},
    {"買進軍馬", 0x91006401, 3000, 120, 0x2800, 0, 5, 0},
    {"買進強弩", 0x91006401, 3000, 60, 0x2800, 0, 5, 0},
    {"買進車砲", 0x91006401, 3000, 3, 0x2800, 0, 5, 0},
    {"訓練", 0x90002482, 0, 7, 0x0057, 0, 0, 0},
    {"徵兵", 0x91002483, 3000, 1000, 0x2040, 0, 0, 0},
    {"補修", 0x91002484, 3000, 20, 0x0100, 0, 10, 0},
    {"築城", 0x91002485, 3000, 2, 0x0100, 0, 10, 0},
    {"調查人材", 0x90004801, 0, 1, 0x0080, 0, 0, 0},
    {"調查城", 0x90006882, 0, 2, 0x0080, 0, 0, 0},
    {"破壞", 0xA1002883, 3000, 10, 0x0080, 0, 0, 0},
    {"謠言", 0xA1002883, 3000, 9, 0x0080, 0, 0, 0},
    {"放火", 0xA1002883, 3000, 7, 0x0080, 0, 0, 0},
    {"外交‧同盟", 0x000028C4, 0, 1, 0x2000, 0, 0, 10},
    {"外交‧摒棄", 0x000028C4, 0, 1, 0x0000, 0, 0, 5},
    {"外交‧支配", 0x000028C4, 0, 1, 0x3000, 0, 0, 20},
    {"外交‧從屬", 0x000028C4, 0, 1, 0x2000, 0, 0, 5},
    {"外交‧宣戰", 0x800028C4, 0, 1, 0x0000, 0, 0, 5},
    {"外交‧和睦", 0x010028C4, 3000, 1, 0x2000, 0, 0, 10},
    {"外交‧親善", 0x010028C4, 3000, 1, 0x3000, 0, 0, 10},
    {"外交‧朝廷", 0x01002884, 3000, 7, 0x1800, 0, 0, 10},
    {"勸誘", 0x80002905, 0, 1, 0x2000, 0, 0, 5},
    {"攻略據點", 0x90006086, 0, 1, 0x0057, 0, 0, 0},
    {"攻略國", 0x90006046, 0, 1, 0x0057, 0, 0, 0},
    {"攻略勢力", 0x900060C6, 0, 1, 0x0057, 0, 0, 0},
    {"攻略地方", 0x90006146, 0, 1, 0x0057, 0, 0, 0},
    {"修業", 0x9000700E, 0, 1, 0x0000, 0, 0, 0},
    {"購入兵糧", 0x9100640E, 3000, 8, 0x2800, 0, 5, 0},
    {"護衛要人", 0x90832F0E, 0, 1, 0x0020, 0, 0, 0},
    {"帶動流行", 0xD0822E8E, 0, 7, 0x2080, 3000, 0, 0},
    {"搜尋財寶", 0x90834FCE, 0, 1, 0x0080, 0, 0, 0},
    {"獲取貴重品", 0xE0036ECE, 0, 1, 0x0080, 3000, 0, 0},
    {"搶奪兵糧", 0xA000240F, 0, 8, 0x0080, 0, 0, 0},
    {"襲擊要人", 0xA0812D0F, 0, 1, 0x00A0, 0, 0, 0},
    {"護衛銷售通", 0x90822E0F, 0, 1, 0x00A0, 0, 0, 0},
    {"襲擊銷售通", 0xE0822E0F, 0, 1, 0x00A0, 3000, 0, 0},
    {"交涉銷售通", 0x80002F8F, 0, 50, 0x2800, 0, 0, 5},
    {"追殺叛徒", 0x90000D0E, 0, 1, 0x00A0, 0, 0, 0},
    {"訓練", 0x9000248E, 0, 7, 0x00D0, 0, 0, 0},
    {"徵兵", 0x9100248F, 3000, 1000, 0x0080, 0, 0, 0},
    {"補修", 0x9100248F, 3000, 20, 0x0100, 0, 0, 0},
    {"增築", 0x91002490, 3000, 2, 0x0100, 0, 0, 0},
    {"調查人材", 0x9000480E, 0, 1, 0x0080, 0, 0, 0},
    {"調查據點", 0xD009688E, 0, 2, 0x0080, 500, 0, 0},
    {"破壞", 0xE109288E, 3000, 10, 0x0080, 4000, 0, 0},
    {"謠言", 0xE101288E, 3000, 9, 0x0080, 4000, 0, 0},
    {"放火", 0xE109288E, 3000, 7, 0x0080, 4000, 0, 0},
    {"外交‧同盟", 0x000028D0, 0, 1, 0x2000, 0, 0, 10},
    {"外交‧摒棄", 0x000028D0, 0, 1, 0x0000, 0, 0, 5},
    {"外交‧從屬", 0x000028D0, 0, 1, 0x2000, 0, 0, 5},
    {"外交‧宣戰", 0x800028D0, 0, 1, 0x0000, 0, 0, 5},
    {"外交‧和睦", 0x010028D0, 3000, 1, 0x2000, 0, 0, 10},
    {"外交‧親善", 0x010028D0, 3000, 1, 0x3000, 0, 0, 10},
    {"勸誘", 0x8000290F, 0, 1, 0x2000, 0, 0, 5},
    {"調查戰略", 0xD08148CE, 0, 1, 0x0080, 500, 0, 0},
    {"攻略據點", 0x90006091, 0, 1, 0x00D0, 0, 0, 0},
    {"攻略勢力", 0x900060D1, 0, 1, 0x00D0, 0, 0, 0},
    {"修業", 0x90007013, 0, 1, 0x0000, 0, 0, 0},
    {"買進兵糧", 0x91006413, 3000, 8, 0x2800, 0, 5, 0},
    {"謢衛要人", 0x90833313, 0, 1, 0x0020, 0, 0, 0},
    {"獲取貴重品", 0xE00372D3, 0, 1, 0x0080, 3000, 0, 0},
    {"護衛銷售通", 0x90823214, 0, 1, 0x0020, 0, 0, 0},
    {"襲擊銷售通", 0xE0823214, 0, 1, 0x0020, 3000, 0, 0},
    {"搶奪船", 0xA0203094, 0, 100, 0x00A0, 0, 0, 0},
    {"阻止行船", 0xE1C13095, 10000, 1, 0x0008, 15000, 0, 0},
    {"討伐水寇", 0x91403255, 10000, 1, 0x0008, 0, 0, 0},
    {"襲擊沿岸", 0xE1413095, 10000, 1, 0x0008, 15000, 0, 0},
    {"交涉銷售通", 0x90007393, 0, 50, 0x2800, 0, 0, 5},
    {"護衛港町", 0x91C23093, 10000, 1, 0x0008, 0, 0, 0},
    {"訓練", 0x90002493, 0, 7, 0x005C, 0, 0, 0},
    {"監造走舸", 0x91002493, 3000, 100, 0x0100, 0, 10, 0},
    {"監造樓船", 0x91002494, 10000, 2, 0x0100, 0, 10, 0},
    {"監造鬥艦", 0x91002495, 10000, 1, 0x0100, 0, 10, 0},
    {"補修", 0x91002494, 3000, 20, 0x0100, 0, 10, 0},
    {"增築", 0x91002495, 3000, 2, 0x0100, 0, 10, 0},
    {"調查人材", 0x90004813, 0, 1, 0x0080, 0, 0, 0},
    {"調查據點", 0x90006893, 0, 2, 0x0080, 0, 0, 0},
    {"破壞", 0xA1002893, 3000, 10, 0x0080, 0, 0, 0},
    {"放火", 0xA1002893, 3000, 7, 0x0080, 0, 0, 0},
    {"外交‧同盟", 0x000028D5, 0, 1, 0x2000, 0, 0, 10},
    {"外交‧摒棄", 0x000028D5, 0, 1, 0x0000, 0, 0, 5},
    {"外交‧從屬", 0x000028D5, 0, 1, 0x2000, 0, 0, 5},
    {"外交‧宣戰", 0x800028D5, 0, 1, 0x0000, 0, 0, 5},
    {"外交‧和睦", 0x010028D5, 3000, 1, 0x2000, 0, 0, 10},
    {"外交‧親善", 0x010028D5, 3000, 1, 0x3000, 0, 0, 10},
    {"勸誘", 0x80002914, 0, 1, 0x2000, 0, 0, 5},
    {"攻略據點", 0x90006096, 0, 1, 0x005C, 0, 0, 0},
    {"攻略勢力", 0x900060D6, 0, 1, 0x005C, 0, 0, 0},
    {"修業", 0x90007009, 0, 1, 0x0000, 0, 0, 0},
    {"賣出兵糧", 0xD281CC09, 3, 1200, 0x2800, 0, 5, 0},
    {"買進兵糧", 0xD1814C09, 3000, 8, 0x2800, 4000, 5, 0},
    {"買進軍馬", 0xD1814C09, 3000, 120, 0x2800, 4000, 5, 0},
    {"買進強弩", 0xD1016C09, 3000, 60, 0x2800, 4000, 5, 0},
    {"賣出強弩", 0x9400EC09, 40, 3000, 0x2800, 0, 5, 0},
    {"買進車砲", 0xD1814C09, 3000, 3, 0x2800, 4000, 5, 0},
    {"買斷稻米", 0xD1816C89, 7000, 20, 0x0000, 10000, 5, 0},
    {"贈與軍資金", 0x11002CCA, 3000, 1, 0x0000, 0, 0, 10},
    {"補修", 0xD18D2C8A, 3000, 20, 0x0100, 4000, 0, 0},
    {"增築", 0xD18D2C8A, 3000, 2, 0x0100, 4000, 10, 0},
    {"投資", 0x9100648A, 3000, 7500, 0x0000, 0, 10, 0},
    {"送上", 0x9100250B, 3000, 1, 0x2000, 0, 0, 10},
    {"辭退御用商", 0x100024CB, 0, 1, 0x0000, 0, 0, 5},
    {"高利貸", 0x8100640A, 10000, 5000, 0x2000, 0, 0, 5},
    {"收借款", 0xA000E409, 0, 5000, 0x2000, 0, 0, 5},
    {"調查特產品", 0x90006749, 0, 6, 0x0800, 0, 0, 0},
    {"輸送交易品", 0x90004689, 0, 1, 0x0000, 0, 0, 0},
    {"調查人材", 0x90004809, 0, 1, 0x0080, 0, 0, 0},
    {"勸誘", 0x9000290B, 0, 1, 0x2000, 0, 0, 5},
    {"店的宣傳", 0x91002889, 3000, 6, 0x2800, 0, 0, 5},
    {"行商", 0x9300E989, 0, 500, 0x2800, 0, 0, 0},
    {"買進交易品", 0x910049C9, 3000, 100, 0x2800, 0, 5, 0},
    {"買進寶物", 0x91004989, 300, 1, 0x2800, 0, 5, 0},
    {"販賣寶物", 0x93004AC9, 0, 101, 0x2800, 0, 5, 0},
    {"慈善義演", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"讀經法話", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"改裝伽藍", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"彫刻佛像", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"創設文庫", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"招聘學僧", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"招聘傳教士", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"扁額揮毫", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"整備下水", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"開鑿運河", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"調撥木材", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"挖井", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"跳舞表演", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"田樂表演", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"攤販買賣", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"酒食宴客", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"鑑定樂器", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"普及喫茶", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"招聘茶人", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"銘茶進貨", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"招聘行商人", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"周邊警備", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
    {"宣傳", 0x11000089, 3000, 1, 0x0000, 0, 0, 0},
};

// Indexed by the class field of a job row. Classes 0, 8, 13, 18 and 23 hold 0, and since the cap
// in GetJobAchievement is twice this value, their jobs achieve nothing whatever the result.
const uint32_t kBaseValues[JOB_BASE_VALUE_COUNT] = {0,   20, 40, 60, 80,  100, 100, 100, 0,  40,  80,  100,
                                                    100, 0,  40, 80, 100, 100, 0,   40,  80, 100, 100, 0};

struct CommissionKindSource {
    const char* name;
    uint8_t target;
};
// The position here is the commission kind number that GetCommissionKindRecord takes.
const CommissionKindSource kCommissionKinds[COMMISSION_KIND_COUNT] = {
    {"買進交易品", 0x02}, {"買進寶物", 0x01}, {"輸送交易品", 0x03}, {"護送寶物", 0x04}, {"收回欠款", 0x04},
    {"調查特產品", 0x07}, {"幫手", 0x13},     {"保鏢", 0x13},       {"助陣", 0x13},     {"掃平山賊", 0x16},
    {"護衛商人", 0x13},   {"報仇", 0x14},     {"買進硝石", 0x20},   {"買進硫黃", 0x20}, {"買進炭薪", 0x20},
    {"採集鐵砂", 0x20},   {"鑄造刀", 0x20},   {"鑄造鐵砲", 0x20},
};

// A job's name ends inside its field; a commission kind's five characters
// fill the whole of it, the zero byte after it ending the text.
template <size_t N>
void PutName(char (&field)[N], const char* utf8, size_t room = N - 1) {
    // The copy stops at a byte count, not at a character boundary. A name longer than its room
    // could lose half of a two-byte Big5 character, so new names must fit the field.
    const std::string& big5 = Big5(utf8);
    std::memset(field, 0, N);
    std::memcpy(field, big5.data(), big5.size() < room ? big5.size() : room);
}

struct Tables {
    JobTypeRecord jobs[JOB_TYPE_COUNT];
    CommissionKindRecord kinds[COMMISSION_KIND_COUNT];
    Tables() {
        for (int i = 0; i < JOB_TYPE_COUNT; ++i) {
            const JobTypeSource& s = kJobTypes[i];
            JobTypeRecord& r = jobs[i];
            PutName(r.name, s.name);
            r.flags = s.flags;
            r.funds = s.funds;
            r.standard = s.standard;
            r.skills = s.skills;
            r.fee = s.fee;
            r.adminMerit = s.adminMerit;
            r.strategyMerit = s.strategyMerit;
        }
        for (int k = 0; k < COMMISSION_KIND_COUNT; ++k) {
            PutName(kinds[k].name, kCommissionKinds[k].name, sizeof kinds[k].name);
            kinds[k].zero = 0;
            kinds[k].target = kCommissionKinds[k].target;
        }
    }
};

// The local static is built on the first call, and only once even if threads race for it. The Big5
// conversion therefore waits until a lookup needs it.
const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

// Stands in for an unknown type, so callers of GetJobTypeRecord get a usable reference without a
// null test: no funds, class 0, base value 0.
const JobTypeRecord kNoJobType = {};

int FlagField(const JobTypeRecord& row, uint32_t mask) { return static_cast<int>(GetBits32(row.flags, mask)); }

// For these types SetJobTerm reads the stored job result as a skill number, not as work done.
bool IsTrainingJob(int type) { return type == 0 || type == 32 || type == 63; }
// The destruction, rumour and arson rows. The last group has no rumour row, hence eight types and
// not nine.
bool IsSabotageJob(int type) {
    switch (type) {
    case 16:
    case 17:
    case 18:
    case 50:
    case 51:
    case 52:
    case 83:
    case 84: return true;
    default: return false;
    }
}
bool IsStrongholdAttack(int type) { return type == 28 || type == 61 || type == 92; }
bool IsFactionAttack(int type) { return type == 30 || type == 62 || type == 93; }

// Place query bits: castles only, places not of the given faction.
constexpr uint32_t kPlaceQueryCastles = 1u << 25, kPlaceQueryNotOfFaction = 1u << 4;

// The held castles of a country (or of a province), for any owner.
int CountCastlesIn(bool byProvince, int area) {
    // Only the count is wanted, so no buffer is passed. One of the two area filters carries the id
    // and the other gets its neutral value, because a country id must not be read as a province.
    return QueryCastles(nullptr, 0, nullptr, FORCE_NONE, byProvince ? COUNTRY_NONE : area,
                        byProvince ? area : PROVINCE_ANY);
}

}  // namespace

const JobTypeRecord& GetJobTypeRecord(int type) {
    return type >= 0 && type < JOB_TYPE_COUNT ? GetTables().jobs[type] : kNoJobType;
}

int GetJobTypeClass(const JobTypeRecord& row) { return FlagField(row, JOB_FLAG_CLASS_MASK); }
int GetJobTypeTargetKind(const JobTypeRecord& row) { return FlagField(row, JOB_FLAG_TARGET_KIND_MASK); }
int GetJobTypePolicy(const JobTypeRecord& row) { return FlagField(row, JOB_FLAG_POLICY_MASK); }
int GetJobTypeFundsKind(const JobTypeRecord& row) { return FlagField(row, JOB_FLAG_FUNDS_KIND_MASK); }
int GetJobTypeConduct(const JobTypeRecord& row) { return FlagField(row, JOB_FLAG_CONDUCT_MASK); }
// The field stores the size less one, so 0 means one person and 3 means four.
int GetJobTypeTeamSize(const JobTypeRecord& row) { return FlagField(row, JOB_FLAG_TEAM_MASK) + 1; }

// AimOf in job_progress.cpp and the merit, value and target functions below cover these same eight
// types; a new attack type has to be added to each of them.
int IsAttackJobType(int type) {
    switch (type) {
    case 28:
    case 29:
    case 30:
    case 31:
    case 61:
    case 62:
    case 92:
    case 93: return 1;
    default: return 0;
    }
}

int GetJobTypeBaseClass(const JobTypeRecord& row) { return GetBaseClassOf(GetJobTypeClass(row)); }

// The classes lie in ranges: below 9, 9 to 13, 14 to 18, and from 19 on. Class 12, for example, is
// a merchant house job. The tests rely on running in rising order, and the last range has no upper
// limit.
int GetJobTypeLine(const JobTypeRecord& row) {
    int c = GetJobTypeClass(row);
    if (c < 9) return FACTION_KIND_FORCE;
    if (c <= 13) return FACTION_KIND_MERCHANT_HOUSE;
    if (c <= 18) return FACTION_KIND_MOUNTAIN_BAND;
    return FACTION_KIND_WATER_BAND;
}

int GetJobTypeBaseValue(const JobTypeRecord& row) {
    int c = GetJobTypeClass(row);
    return c < JOB_BASE_VALUE_COUNT ? static_cast<int>(kBaseValues[c]) : 0;
}

// The faction kind must match the job's line and the person's base class must reach the job's. The
// conduct test is optional: a job of conduct 0 accepts notoriety 49 but refuses 50.
int IsJobOpenToPerson(const JobTypeRecord& row, int person, int checkConduct) {
    if (!bIsPersonId(person)) return 0;
    CPerson& p = GetPerson(person);
    if (GetFactionKind(p.GetFactionId()) != GetJobTypeLine(row)) return 0;
    if (p.GetBaseClass() < GetJobTypeBaseClass(row)) return 0;
    if (checkConduct && GetJobTypeConduct(row) == 0 && p.GetNotoriety() >= 50) return 0;
    return 1;
}

// Unlike GetJobTypeRecord, this answers null for an unknown kind, so the caller has to test it.
const CommissionKindRecord* GetCommissionKindRecord(int kind) {
    return kind >= 0 && kind < COMMISSION_KIND_COUNT ? &GetTables().kinds[kind] : nullptr;
}

// An invalid place, item or waterway id gives an empty text, while a type outside the table gives
// the word for none. Kinds 10 and 11 name only their first target.
std::string GetJobTargetName(int type, int target, int secondTarget) {
    if (type < 0 || type >= JOB_TYPE_COUNT) return Big5("無");
    switch (GetJobTypeTargetKind(GetJobTypeRecord(type))) {
    case 1: return GetCountryNameText(GetCountryRecord(target));
    case 2:
    case 10: return bIsValidPlaceId(target) ? GetPlaceById(target).GetName() : std::string();
    case 3: return GetFactionById(target).GetNameText();
    case 4:
    case 11: return GetAnyPersonById(target).GetFullName();
    case 5: return GetProvinceName(target);
    case 6: return bIsValidItemId(target) ? std::string(GetItemById(target).GetName()) : std::string();
    case 7: {
        const GoodsRecord* goods = GetGoodsRecord(target);
        // The length is bounded by the field, since a goods name may fill it with no zero byte at
        // the end.
        return goods ? std::string(goods->name, strnlen(goods->name, sizeof goods->name)) : std::string();
    }
    case 9: return bIsValidWaterwayIndex(target) ? GetWaterwayTable().GetZone(target).GetName() : std::string();
    case 13: return GetRegionName(target);
    case 14: {
        // Kind 14 keeps its trade route in the second target; the first is an affiliation, as
        // PutJobTargetArgument shows.
        int a = PLACE_NONE, b = PLACE_NONE;
        GetTradeRouteTable().GetRoute(secondTarget).GetEnds(a, b);
        return GetPlaceById(a).GetBaseName() + Big5("～") + GetPlaceById(b).GetBaseName();
    }
    default: return Big5("無");
    }
}

// Packs at most two skills into one number, the lower skill in the low 16 bits. Mask 0x00A0 has
// bits 5 and 7, giving 7 * 65536 + 5 = 458757. Mask 0x0057 has five bits and gives -1. A result of
// 0 means either no skill or skill 0 alone, so a caller who must tell them apart has to look at
// the mask.
int GetJobTypeSkills(int type) {
    uint32_t mask = GetJobTypeRecord(type).skills;
    int found[2] = {0, 0};
    int n = 0;
    for (int s = 0; s < SKILL_COUNT; ++s) {
        if (!(mask & (1u << s))) continue;
        // Leaving at the third skill also keeps the write below inside the two entries of found.
        if (n == 2) return -1;
        found[n++] = s;
    }
    if (n == 0) return 0;
    if (n == 1) return found[0];
    return found[1] * 65536 + found[0];
}

// Fills the argument slots of the shared message text, so it must run before the message that uses
// them is shown. A kind without a case leaves the slots as they were, with whatever an earlier
// message put there.
void PutJobTargetArgument(int type, int target, int secondTarget) {
    CMessageText& m = g_MessageText;
    auto u = [](int v) { return static_cast<uint32_t>(v); };
    switch (GetJobTypeTargetKind(GetJobTypeRecord(type))) {
    case 1: m.SetCountryArg(u(target), 0); break;
    case 2: m.SetPlaceArg(u(target), 0); break;
    case 3: m.SetAffiliationArg(u(target), 0); break;
    case 4: m.SetPersonArg(u(target), 2); break;
    case 5: m.SetProvinceArg(u(target), 0); break;
    case 6: m.SetItemArg(u(target), 0); break;
    case 7: m.SetGoodsArg(u(target), 0); break;
    case 8: {
        CTradeRoute& route = GetTradeRouteTable().GetRoute(target);
        m.SetPlaceArg(u(route.GetTownA()), 0);
        m.SetPlaceArg(u(route.GetTownB()), 1);
        m.SetAffiliationArg(u(route.GetTraderFaction()), 0);
        break;
    }
    case 9: m.SetWaterwayArg(u(target), 0); break;
    case 10:
        m.SetPlaceArg(u(target), 0);
        m.SetGoodsArg(u(secondTarget), 0);
        break;
    case 11:
        m.SetPersonArg(u(target), 2);
        m.SetItemArg(u(secondTarget), 0);
        break;
    case 12:
        m.SetPlaceArg(u(target), 0);
        m.SetPersonArg(u(secondTarget), 2);
        break;
    case 13: m.SetRegionArg(u(target), 0); break;
    case 14: {
        CTradeRoute& route = GetTradeRouteTable().GetRoute(secondTarget);
        m.SetAffiliationArg(u(target), 0);
        m.SetPlaceArg(u(route.GetTownA()), 0);
        m.SetPlaceArg(u(route.GetTownB()), 1);
        break;
    }
    case 15: {
        // A catalogue id that maps to no scenic site sets no place, and slot 0 keeps its former
        // one; the item is set either way.
        const int site = CatalogueIdToSiteIndex(target);
        if (site < SCENIC_SITE_COUNT) m.SetPlaceArg(u(GetScenicSiteRecord(site).place), 0);
        m.SetItemArg(u(secondTarget), 0);
        break;
    }
    default: break;
    }
}

void SetJobTerm(int person) {
    if (!bIsPersonId(person)) return;
    CPerson& p = GetPerson(person);
    int type = p.GetJobType();
    const JobTypeRecord& row = GetJobTypeRecord(type);
    int days;
    if (IsTrainingJob(type)) {
        // The result must already hold the skill to be trained. A number past the skills counts as
        // level 0 instead of indexing beyond them.
        int skill = p.GetJobResult();
        int level = skill < SKILL_COUNT ? p.GetRawSkillLevel(skill) : 0;
        // Higher levels use a longer unit: draws of 1 and then 3 give 23 days at level 0, 33 at
        // level 1 and 43 above that.
        if (level == 0) days = (Rand(3) + 1) * 10 + Rand(5);
        else if (level == 1) days = (Rand(3) + 1) * 15 + Rand(5);
        else days = (Rand(2) + 1) * 20 + Rand(5);
    } else if (IsSabotageJob(type)) {
        days = Rand(10) + 5;
    } else {
        days = GetJobTypeTargetKind(row) == 0 ? Rand(20) + 30 : Rand(10) + 25;
    }
    // A job for two or more replaces whatever term was drawn above, training and sabotage
    // included.
    if (GetJobTypeTeamSize(row) >= 2) days = 30 + DailyRand(10);
    p.SetJobDaysLeft(days, 0);
    // The same byte is overwritten with a start day when the protagonist's job is closed.
    p.SetJobTermByte(days);
}

// This is not a plain read: a special job is cleared here and yields 0, so it should not be called
// just to display a figure.
uint32_t GetJobAchievement(int person) {
    CPerson& p = GetPerson(person);
    int type = p.GetJobType();
    if (type == JOB_SPECIAL) {
        p.ClearJob();
        return 0;
    }
    if (type >= JOB_COUNCIL_SPECIAL) return 0;
    const JobTypeRecord& row = GetJobTypeRecord(type);
    uint64_t base = static_cast<uint64_t>(GetJobTypeBaseValue(row));
    uint64_t result = p.GetJobResult() == 65535 ? 0 : static_cast<uint64_t>(p.GetJobResult());
    // A standard of 0 becomes 1, so the divisions below cannot divide by zero.
    uint64_t standard = row.standard ? row.standard : 1;
    // For anyone but the protagonist, a nonzero figure here scales the value by row funds over
    // that figure. With base 80, standard 12, row funds 3000 and result 6, a figure of 1500 gives
    // 80, while the protagonist gets 6 * 80 / 12 = 40.
    uint64_t funds = p.GetJobFundsLeft();
    // Wide enough that a large result still meets the cap instead of wrapping.
    uint64_t value =
        p.IsProtagonist() || funds == 0 ? result * base / standard : row.funds * result * base / standard / funds;
    // The cap is twice the base: with base 80 and standard 12, a result of 36 would give 240 but
    // yields 160.
    return static_cast<uint32_t>(value < 2 * base ? value : 2 * base);
}

// Reads the job as it stands, so it must be called before the job is cleared. A stronghold of
// scale 3 gives 120 and a faction a flat 2000. A country or province gives 500 for each held
// castle, whoever owns it, so four castles make 2000.
int GetAttackJobMerit(int person) {
    CPerson& p = GetPerson(person);
    int type = p.GetJobType();
    int target = p.GetJobTarget();
    if (IsStrongholdAttack(type)) return (GetPlaceById(target).GetScale() + 1) * 30;
    if (IsFactionAttack(type)) return 2000;
    if (type == 29) return 500 * CountCastlesIn(false, target);
    if (type == 31) return 500 * CountCastlesIn(true, target);
    return 0;
}

// Follows the same cases as the merit but on a larger scale, and rates a stronghold by
// GetScaleClass instead of GetScale: scale class 2 gives 1500, and a country of four held castles
// 40000.
int GetAttackJobValue(int person) {
    CPerson& p = GetPerson(person);
    int type = p.GetJobType();
    int target = p.GetJobTarget();
    if (IsStrongholdAttack(type)) return (GetPlaceById(target).GetScaleClass() + 1) * 500;
    if (IsFactionAttack(type)) return 100000;
    if (type == 29) return 10000 * CountCastlesIn(false, target);
    if (type == 31) return 10000 * CountCastlesIn(true, target);
    return 0;
}

// Gathers the places that would serve the job's goal and lets PickNearestCastleBeyond choose among
// them, measured from the person's home place. Each place enters at most once, so PLACE_COUNT
// entries are enough. A job that is no attack gives PLACE_NONE.
int GetAttackJobTargetPlace(int person) {
    CPerson& p = GetPerson(person);
    int type = p.GetJobType();
    int target = p.GetJobTarget();
    int own = p.GetFactionId();
    int candidates[PLACE_COUNT];
    int n = 0;
    if (IsStrongholdAttack(type)) {
        candidates[n++] = target;
    } else if (type == 29 || type == 31) {
        // The held castles of the area that are not the person's faction's.
        uint32_t held[CASTLE_COUNT];
        // The query is limited to castles, so a buffer of CASTLE_COUNT is large enough.
        n = QueryPlaces(held, kPlaceQueryCastles | kPlaceQueryNotOfFaction, nullptr, own,
                        type == 29 ? target : COUNTRY_NONE, type == 31 ? target : PROVINCE_ANY);
        for (int i = 0; i < n; ++i) candidates[i] = static_cast<int>(held[i]);
    } else if (type == 30) {
        for (int c = 0; c < CASTLE_COUNT; ++c)
            if (GetCastleById(c).IsHeld() && GetCastleById(c).GetOwnerFactionId() == target) candidates[n++] = c;
    } else if (type == 62 || type == 93) {
        // Mountain forts end where sea forts begin, and sea forts run to the end of the place ids,
        // so the search depends on that numbering.
        int first = type == 62 ? FIRST_MOUNTAIN_FORT : FIRST_SEA_FORT;
        int last = type == 62 ? FIRST_SEA_FORT : PLACE_COUNT;
        for (int f = first; f < last; ++f)
            if (GetPlaceById(f).IsHeld() && GetPlaceById(f).GetOwnerFactionId() == target) candidates[n++] = f;
    } else {
        return PLACE_NONE;
    }
    return PickNearestCastleBeyond(p.GetHomePlaceId(), 15, candidates, n);
}

// Both targets are cut to 16 bits when stored, but the answer is the second target as it was
// passed: 70000 is kept as 4464 and returned as 70000.
int JobOrderSlot::Set(int t, int tg, int second, int c) {
    type = static_cast<uint32_t>(t);
    target = static_cast<uint16_t>(tg);
    secondTarget = static_cast<uint16_t>(second);
    count = static_cast<uint32_t>(c);
    return second;
}
