/*
 * Checks the job type table and the rules that act on a person's job record. A literal copy of the
 * table is compared with GetJobTypeRecord field by field, and the next tests cover the lookups
 * built on those rows, such as line, base class and skill code. The rest run on the sample world:
 * they give out a job with AssignJob or StartSpecialJob142, in places overwrite the stored record
 * to reach a state at once, then call the rule for terms, payment, achievement or ending and read
 * back what changed. Persons, places, houses and items are shared tables, so the values a rule
 * depends on are set shortly before the call.
 */
#include "engine/base.h"
#include "engine/big5.h"
#include "shell/game_shell.h"
#include "sim/job_system.h"
#include "ui/message_text.h"
#include "world/catalogue.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/route_search.h"
#include "world/world_data.h"

#include "sample_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>

namespace {

// The job table as the design lists it, one row per type: name, class,
// target kind, policy, request kinds, team, funds kind, funds, standard,
// skills, fee, administration merit, strategy merit, conduct and the flag
// letters (a orderable, b ask before report, m money book, o request only,
// r requestable, c delegable).
struct JobRow {
    int id;
    const char* name;
    int cls, targetKind, policy;
    // Request kinds and skills are written as comma lists of bit numbers, which MaskOf turns into
    // masks. An empty list stands for no bits.
    const char* requests;
    int team, fundsKind, funds, standard;
    const char* skills;
    int fee, adminMerit, strategyMerit, conduct;
    const char* flags;
};

// The id in each row is what the lookup uses, and the row count must equal JOB_TYPE_COUNT, so a
// new job type needs a row here too.
const JobRow kJobs[] = {
    {0, "修業", 1, 0, 4, "", 1, 0, 0, 1, "", 0, 0, 0, 1, "abc"},
    {1, "賣出兵糧", 1, 0, 3, "", 1, 2, 3, 1200, "11,13", 0, 5, 0, 1, "abmc"},
    {2, "籌措軍資金", 2, 0, 3, "", 1, 1, 3000, 7500, "11,13", 0, 5, 0, 1, "abmc"},
    {3, "提昇治安", 3, 2, 3, "", 1, 1, 3000, 9, "5,13", 0, 10, 0, 1, "ac"},
    {4, "開發農田", 4, 2, 3, "", 1, 1, 3000, 12, "9", 0, 10, 0, 1, "ac"},
    {5, "開發礦山", 4, 2, 3, "", 1, 1, 3000, 12, "10", 0, 10, 0, 1, "ac"},
    {6, "買進兵糧", 1, 0, 1, "", 1, 1, 3000, 8, "11,13", 0, 5, 0, 1, "abc"},
    {7, "買進軍馬", 1, 0, 1, "", 1, 1, 3000, 120, "11,13", 0, 5, 0, 1, "abc"},
    {8, "買進強弩", 1, 0, 1, "", 1, 1, 3000, 60, "11,13", 0, 5, 0, 1, "abc"},
    {9, "買進車砲", 1, 0, 1, "", 1, 1, 3000, 3, "11,13", 0, 5, 0, 1, "abc"},
    {10, "訓練", 2, 2, 1, "", 1, 0, 0, 7, "0,1,2,4,6", 0, 0, 0, 1, "ac"},
    {11, "徵兵", 3, 2, 1, "", 1, 1, 3000, 1000, "6,13", 0, 0, 0, 1, "ac"},
    {12, "補修", 4, 2, 1, "", 1, 1, 3000, 20, "8", 0, 10, 0, 1, "ac"},
    {13, "築城", 5, 2, 1, "", 1, 1, 3000, 2, "8", 0, 10, 0, 1, "ac"},
    {14, "調查人材", 1, 0, 2, "", 1, 0, 0, 1, "7", 0, 0, 0, 1, "bc"},
    {15, "調查城", 2, 2, 2, "", 1, 0, 0, 2, "7", 0, 0, 0, 1, "abc"},
    {16, "破壞", 3, 2, 2, "", 1, 1, 3000, 10, "7", 0, 0, 0, 2, "ac"},
    {17, "謠言", 3, 2, 2, "", 1, 1, 3000, 9, "7", 0, 0, 0, 2, "ac"},
    {18, "放火", 3, 2, 2, "", 1, 1, 3000, 7, "7", 0, 0, 0, 2, "ac"},
    {19, "外交‧同盟", 4, 3, 2, "", 1, 0, 0, 1, "13", 0, 0, 10, 0, "a"},
    {20, "外交‧摒棄", 4, 3, 2, "", 1, 0, 0, 1, "", 0, 0, 5, 0, "a"},
    {21, "外交‧支配", 4, 3, 2, "", 1, 0, 0, 1, "12,13", 0, 0, 20, 0, "a"},
    {22, "外交‧從屬", 4, 3, 2, "", 1, 0, 0, 1, "13", 0, 0, 5, 0, "a"},
    {23, "外交‧宣戰", 4, 3, 2, "", 1, 0, 0, 1, "", 0, 0, 5, 0, "ac"},
    {24, "外交‧和睦", 4, 3, 2, "", 1, 1, 3000, 1, "13", 0, 0, 10, 0, "a"},
    {25, "外交‧親善", 4, 3, 2, "", 1, 1, 3000, 1, "12,13", 0, 0, 10, 0, "a"},
    {26, "外交‧朝廷", 4, 2, 2, "", 1, 1, 3000, 7, "11,12", 0, 0, 10, 0, "a"},
    {27, "勸誘", 5, 4, 2, "", 1, 0, 0, 1, "13", 0, 0, 5, 0, "ac"},
    {28, "攻略據點", 6, 2, 0, "", 1, 0, 0, 1, "0,1,2,4,6", 0, 0, 0, 1, "abc"},
    {29, "攻略國", 6, 1, 0, "", 1, 0, 0, 1, "0,1,2,4,6", 0, 0, 0, 1, "abc"},
    {30, "攻略勢力", 6, 3, 0, "", 1, 0, 0, 1, "0,1,2,4,6", 0, 0, 0, 1, "abc"},
    {31, "攻略地方", 6, 5, 0, "", 1, 0, 0, 1, "0,1,2,4,6", 0, 0, 0, 1, "abc"},
    {32, "修業", 14, 0, 4, "", 1, 0, 0, 1, "", 0, 0, 0, 1, "abc"},
    {33, "購入兵糧", 14, 0, 1, "", 1, 1, 3000, 8, "11,13", 0, 5, 0, 1, "abc"},
    {34, "護衛要人", 14, 12, 3, "0,1", 1, 0, 0, 1, "5", 0, 0, 0, 1, "aoc"},
    {35, "帶動流行", 14, 10, 3, "1", 1, 0, 0, 7, "7,13", 3000, 0, 0, 1, "aorc"},
    {36, "搜尋財寶", 14, 15, 3, "0,1", 1, 0, 0, 1, "7", 0, 0, 0, 1, "boc"},
    {37, "獲取貴重品", 14, 11, 3, "0,1", 1, 0, 0, 1, "7", 3000, 0, 0, 2, "abrc"},
    {38, "搶奪兵糧", 15, 0, 1, "", 1, 0, 0, 8, "7", 0, 0, 0, 2, "ac"},
    {39, "襲擊要人", 15, 4, 3, "0", 1, 0, 0, 1, "5,7", 0, 0, 0, 2, "aoc"},
    {40, "護衛銷售通", 15, 8, 3, "1", 1, 0, 0, 1, "5,7", 0, 0, 0, 1, "aoc"},
    {41, "襲擊銷售通", 15, 8, 3, "1", 1, 0, 0, 1, "5,7", 3000, 0, 0, 2, "aorc"},
    {42, "交涉銷售通", 15, 14, 3, "", 1, 0, 0, 50, "11,13", 0, 0, 5, 0, "ac"},
    {43, "追殺叛徒", 14, 4, 3, "", 1, 0, 0, 1, "5,7", 0, 0, 0, 1, "c"},
    {44, "訓練", 14, 2, 1, "", 1, 0, 0, 7, "4,6,7", 0, 0, 0, 1, "ac"},
    {45, "徵兵", 15, 2, 1, "", 1, 1, 3000, 1000, "7", 0, 0, 0, 1, "ac"},
    {46, "補修", 15, 2, 1, "", 1, 1, 3000, 20, "8", 0, 0, 0, 1, "ac"},
    {47, "增築", 16, 2, 1, "", 1, 1, 3000, 2, "8", 0, 0, 0, 1, "ac"},
    {48, "調查人材", 14, 0, 2, "", 1, 0, 0, 1, "7", 0, 0, 0, 1, "bc"},
    {49, "調查據點", 14, 2, 2, "0,3", 1, 0, 0, 2, "7", 500, 0, 0, 1, "abrc"},
    {50, "破壞", 14, 2, 2, "0,3", 1, 1, 3000, 10, "7", 4000, 0, 0, 2, "arc"},
    {51, "謠言", 14, 2, 2, "0", 1, 1, 3000, 9, "7", 4000, 0, 0, 2, "arc"},
    {52, "放火", 14, 2, 2, "0,3", 1, 1, 3000, 7, "7", 4000, 0, 0, 2, "arc"},
    {53, "外交‧同盟", 16, 3, 2, "", 1, 0, 0, 1, "13", 0, 0, 10, 0, "a"},
    {54, "外交‧摒棄", 16, 3, 2, "", 1, 0, 0, 1, "", 0, 0, 5, 0, "a"},
    {55, "外交‧從屬", 16, 3, 2, "", 1, 0, 0, 1, "13", 0, 0, 5, 0, "a"},
    {56, "外交‧宣戰", 16, 3, 2, "", 1, 0, 0, 1, "", 0, 0, 5, 0, "ac"},
    {57, "外交‧和睦", 16, 3, 2, "", 1, 1, 3000, 1, "13", 0, 0, 10, 0, "a"},
    {58, "外交‧親善", 16, 3, 2, "", 1, 1, 3000, 1, "12,13", 0, 0, 10, 0, "a"},
    {59, "勸誘", 15, 4, 2, "", 1, 0, 0, 1, "13", 0, 0, 5, 0, "ac"},
    {60, "調查戰略", 14, 3, 2, "0", 1, 0, 0, 1, "7", 500, 0, 0, 1, "borc"},
    {61, "攻略據點", 17, 2, 0, "", 1, 0, 0, 1, "4,6,7", 0, 0, 0, 1, "abc"},
    {62, "攻略勢力", 17, 3, 0, "", 1, 0, 0, 1, "4,6,7", 0, 0, 0, 1, "abc"},
    {63, "修業", 19, 0, 4, "", 1, 0, 0, 1, "", 0, 0, 0, 1, "abc"},
    {64, "買進兵糧", 19, 0, 1, "", 1, 1, 3000, 8, "11,13", 0, 5, 0, 1, "abc"},
    {65, "謢衛要人", 19, 12, 4, "0,1", 1, 0, 0, 1, "5", 0, 0, 0, 1, "aoc"},
    {66, "獲取貴重品", 19, 11, 4, "0,1", 1, 0, 0, 1, "7", 3000, 0, 0, 2, "abrc"},
    {67, "護衛銷售通", 20, 8, 4, "1", 1, 0, 0, 1, "5", 0, 0, 0, 1, "aoc"},
    {68, "襲擊銷售通", 20, 8, 4, "1", 1, 0, 0, 1, "5", 3000, 0, 0, 2, "aorc"},
    {69, "搶奪船", 20, 2, 4, "", 3, 0, 0, 100, "5,7", 0, 0, 0, 2, "ac"},
    {70, "阻止行船", 21, 2, 4, "0", 5, 1, 10000, 1, "3", 15000, 0, 0, 2, "aorc"},
    {71, "討伐水寇", 21, 9, 4, "", 5, 1, 10000, 1, "3", 0, 0, 0, 1, "ac"},
    {72, "襲擊沿岸", 21, 2, 4, "0", 5, 1, 10000, 1, "3", 15000, 0, 0, 2, "arc"},
    {73, "交涉銷售通", 19, 14, 4, "", 1, 0, 0, 50, "11,13", 0, 0, 5, 1, "abc"},
    {74, "護衛港町", 19, 2, 4, "1", 5, 1, 10000, 1, "3", 0, 0, 0, 1, "aoc"},
    {75, "訓練", 19, 2, 1, "", 1, 0, 0, 7, "2,3,4,6", 0, 0, 0, 1, "ac"},
    {76, "監造走舸", 19, 2, 1, "", 1, 1, 3000, 100, "8", 0, 10, 0, 1, "ac"},
    {77, "監造樓船", 20, 2, 1, "", 1, 1, 10000, 2, "8", 0, 10, 0, 1, "ac"},
    {78, "監造鬥艦", 21, 2, 1, "", 1, 1, 10000, 1, "8", 0, 10, 0, 1, "ac"},
    {79, "補修", 20, 2, 1, "", 1, 1, 3000, 20, "8", 0, 10, 0, 1, "ac"},
    {80, "增築", 21, 2, 1, "", 1, 1, 3000, 2, "8", 0, 10, 0, 1, "ac"},
    {81, "調查人材", 19, 0, 2, "", 1, 0, 0, 1, "7", 0, 0, 0, 1, "bc"},
    {82, "調查據點", 19, 2, 2, "", 1, 0, 0, 2, "7", 0, 0, 0, 1, "abc"},
    {83, "破壞", 19, 2, 2, "", 1, 1, 3000, 10, "7", 0, 0, 0, 2, "ac"},
    {84, "放火", 19, 2, 2, "", 1, 1, 3000, 7, "7", 0, 0, 0, 2, "ac"},
    {85, "外交‧同盟", 21, 3, 2, "", 1, 0, 0, 1, "13", 0, 0, 10, 0, "a"},
    {86, "外交‧摒棄", 21, 3, 2, "", 1, 0, 0, 1, "", 0, 0, 5, 0, "a"},
    {87, "外交‧從屬", 21, 3, 2, "", 1, 0, 0, 1, "13", 0, 0, 5, 0, "a"},
    {88, "外交‧宣戰", 21, 3, 2, "", 1, 0, 0, 1, "", 0, 0, 5, 0, "ac"},
    {89, "外交‧和睦", 21, 3, 2, "", 1, 1, 3000, 1, "13", 0, 0, 10, 0, "a"},
    {90, "外交‧親善", 21, 3, 2, "", 1, 1, 3000, 1, "12,13", 0, 0, 10, 0, "a"},
    {91, "勸誘", 20, 4, 2, "", 1, 0, 0, 1, "13", 0, 0, 5, 0, "ac"},
    {92, "攻略據點", 22, 2, 0, "", 1, 0, 0, 1, "2,3,4,6", 0, 0, 0, 1, "abc"},
    {93, "攻略勢力", 22, 3, 0, "", 1, 0, 0, 1, "2,3,4,6", 0, 0, 0, 1, "abc"},
    {94, "修業", 9, 0, 4, "", 1, 0, 0, 1, "", 0, 0, 0, 1, "abc"},
    {95, "賣出兵糧", 9, 0, 3, "0", 1, 2, 3, 1200, "11,13", 0, 5, 0, 1, "bmorc"},
    {96, "買進兵糧", 9, 0, 3, "0", 1, 1, 3000, 8, "11,13", 4000, 5, 0, 1, "borc"},
    {97, "買進軍馬", 9, 0, 3, "0", 1, 1, 3000, 120, "11,13", 4000, 5, 0, 1, "borc"},
    {98, "買進強弩", 9, 0, 3, "0", 1, 1, 3000, 60, "11,13", 4000, 5, 0, 1, "abrc"},
    {99, "賣出強弩", 9, 0, 3, "", 1, 4, 40, 3000, "11,13", 0, 5, 0, 1, "abmc"},
    {100, "買進車砲", 9, 0, 3, "0", 1, 1, 3000, 3, "11,13", 4000, 5, 0, 1, "borc"},
    {101, "買斷稻米", 9, 2, 3, "0", 1, 1, 7000, 20, "", 10000, 5, 0, 1, "aborc"},
    {102, "贈與軍資金", 10, 3, 3, "", 1, 1, 3000, 1, "", 0, 0, 10, 1, "a"},
    {103, "補修", 10, 2, 3, "0,2,3", 1, 1, 3000, 20, "8", 4000, 0, 0, 1, "aorc"},
    {104, "增築", 10, 2, 3, "0,2,3", 1, 1, 3000, 2, "8", 4000, 10, 0, 1, "aorc"},
    {105, "投資", 10, 2, 1, "", 1, 1, 3000, 7500, "", 0, 10, 0, 1, "abc"},
    {106, "送上", 11, 4, 1, "", 1, 1, 3000, 1, "13", 0, 0, 10, 1, "ac"},
    {107, "辭退御用商", 11, 3, 1, "", 1, 0, 0, 1, "", 0, 0, 5, 1, "a"},
    {108, "高利貸", 10, 0, 1, "", 1, 1, 10000, 5000, "13", 0, 0, 5, 0, "abc"},
    {109, "收借款", 9, 0, 1, "", 1, 0, 0, 5000, "13", 0, 0, 5, 2, "abmc"},
    {110, "調查特產品", 9, 13, 1, "", 1, 0, 0, 6, "11", 0, 0, 0, 1, "abc"},
    {111, "輸送交易品", 9, 10, 1, "", 1, 0, 0, 1, "", 0, 0, 0, 1, "bc"},
    {112, "調查人材", 9, 0, 2, "", 1, 0, 0, 1, "7", 0, 0, 0, 1, "bc"},
    {113, "勸誘", 11, 4, 2, "", 1, 0, 0, 1, "13", 0, 0, 5, 1, "ac"},
    {114, "店的宣傳", 9, 2, 2, "", 1, 1, 3000, 6, "11,13", 0, 0, 5, 1, "ac"},
    {115, "行商", 9, 6, 2, "", 1, 3, 0, 500, "11,13", 0, 0, 0, 1, "abmc"},
    {116, "買進交易品", 9, 7, 2, "", 1, 1, 3000, 100, "11,13", 0, 5, 0, 1, "bc"},
    {117, "買進寶物", 9, 6, 2, "", 1, 1, 300, 1, "11,13", 0, 5, 0, 1, "bc"},
    {118, "販賣寶物", 9, 11, 2, "", 1, 3, 0, 101, "11,13", 0, 5, 0, 1, "bc"},
    {119, "慈善義演", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {120, "讀經法話", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {121, "改裝伽藍", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {122, "彫刻佛像", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {123, "創設文庫", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {124, "招聘學僧", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {125, "招聘傳教士", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {126, "扁額揮毫", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {127, "整備下水", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {128, "開鑿運河", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {129, "調撥木材", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {130, "挖井", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {131, "跳舞表演", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {132, "田樂表演", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {133, "攤販買賣", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {134, "酒食宴客", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {135, "鑑定樂器", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {136, "普及喫茶", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {137, "招聘茶人", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {138, "銘茶進貨", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {139, "招聘行商人", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {140, "周邊警備", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
    {141, "宣傳", 9, 2, 0, "", 1, 1, 3000, 1, "", 0, 0, 0, 1, ""},
};

// Sets one bit for each number in the list: "5,13" gives 32 + 8192 = 8224, and "" gives 0. The
// entries must be numbers from 0 to 31, as std::stoi throws on other text and a larger shift is
// undefined.
uint32_t MaskOf(const char* list) {
    uint32_t mask = 0;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) mask |= 1u << std::stoi(item);
    return mask;
}

// The letter must not be the null character, because strchr would find the string's terminator and
// report it as present.
bool Has(const char* flags, char c) { return std::strchr(flags, c) != nullptr; }

TEST(JobTypes, EveryRowReadsBackFieldByField) {
    // Stops at once when the two tables differ in length, before the loop asks for types the
    // game's table does not hold.
    ASSERT_EQ(sizeof kJobs / sizeof kJobs[0], static_cast<size_t>(JOB_TYPE_COUNT));
    for (const JobRow& e : kJobs) {
        SCOPED_TRACE(e.id);
        const JobTypeRecord& r = GetJobTypeRecord(e.id);
        // The expected name is converted first, since the record keeps its text in Big5 bytes.
        EXPECT_EQ(std::string(r.name), Big5(e.name));
        EXPECT_EQ(GetJobTypeClass(r), e.cls);
        EXPECT_EQ(GetJobTypeTargetKind(r), e.targetKind);
        EXPECT_EQ(GetJobTypePolicy(r), e.policy);
        // The numbers in the request list count from the lowest bit of this field, so the field is
        // taken out of the flags before it is compared.
        EXPECT_EQ(GetBits32(r.flags, JOB_FLAG_REQUEST_KINDS_MASK), MaskOf(e.requests));
        EXPECT_EQ(GetJobTypeTeamSize(r), e.team);
        EXPECT_EQ(GetJobTypeFundsKind(r), e.fundsKind);
        EXPECT_EQ(r.funds, e.funds);
        EXPECT_EQ(r.standard, e.standard);
        EXPECT_EQ(r.skills, MaskOf(e.skills));
        EXPECT_EQ(r.fee, e.fee);
        EXPECT_EQ(r.adminMerit, e.adminMerit);
        EXPECT_EQ(r.strategyMerit, e.strategyMerit);
        EXPECT_EQ(GetJobTypeConduct(r), e.conduct);
        EXPECT_EQ((r.flags & JOB_FLAG_ORDERABLE) != 0, Has(e.flags, 'a'));
        EXPECT_EQ((r.flags & JOB_FLAG_ASK_BEFORE_REPORT) != 0, Has(e.flags, 'b'));
        EXPECT_EQ((r.flags & JOB_FLAG_MONEY_BOOK) != 0, Has(e.flags, 'm'));
        EXPECT_EQ((r.flags & JOB_FLAG_REQUEST_ONLY) != 0, Has(e.flags, 'o'));
        EXPECT_EQ((r.flags & JOB_FLAG_REQUESTABLE) != 0, Has(e.flags, 'r'));
        EXPECT_EQ((r.flags & JOB_FLAG_DELEGABLE) != 0, Has(e.flags, 'c'));
        EXPECT_EQ(r.flags & JOB_FLAG_27, 0u);
        // The standard is the divisor when an achievement is worked out, so a row with 0 would
        // make that division fail.
        EXPECT_NE(r.standard, 0);
    }
}

// An id outside 0 to 141 gives an empty record and not a failure. Callers therefore get a
// reference they can read in any case, with no flags, an empty name and base class 0, though the
// team size still reads 1. The ids 142 and 143 matter most, since persons can really hold those
// special jobs.
TEST(JobTypes, TypesOutsideTheTableReadAZeroRow) {
    for (int type : {-1, 142, 143, 144, 255}) {
        const JobTypeRecord& r = GetJobTypeRecord(type);
        EXPECT_EQ(r.flags, 0u);
        EXPECT_EQ(r.name[0], 0);
        EXPECT_EQ(GetJobTypeTeamSize(r), 1);
        EXPECT_EQ(GetJobTypeBaseClass(r), 0);
    }
    EXPECT_EQ(GetJobTargetName(142, 0, 0), Big5("無"));
}

// The class in a row counts through several lines of career, and the base class brings it back to
// one common scale: class 9 becomes 2, class 10 becomes 4 and class 21 becomes 5. The base value
// is 20 for each step of the base class with a limit of 100, so base class 4 gives 80, while 5 and
// 6 both give 100.
TEST(JobTypes, LinesBaseClassesAndBaseValues) {
    struct Case {
        int type, line, baseClass, baseValue;
    } cases[] = {{0, 0, 1, 20},  {13, 0, 5, 100}, {28, 0, 6, 100}, {32, 2, 2, 40},  {61, 2, 6, 100},
                 {63, 3, 2, 40}, {70, 3, 5, 100}, {95, 1, 2, 40},  {102, 1, 4, 80}, {141, 1, 2, 40}};
    for (const Case& c : cases) {
        const JobTypeRecord& r = GetJobTypeRecord(c.type);
        EXPECT_EQ(GetJobTypeLine(r), c.line) << c.type;
        EXPECT_EQ(GetJobTypeBaseClass(r), c.baseClass) << c.type;
        EXPECT_EQ(GetJobTypeBaseValue(r), c.baseValue) << c.type;
    }
}

TEST(JobTypes, AttackTypesAndSkillCodes) {
    // Runs a little past the end of the table to show that ids without a row do not count as
    // attacks.
    for (int t = 0; t < 145; ++t) {
        bool attack = t == 28 || t == 29 || t == 30 || t == 31 || t == 61 || t == 62 || t == 92 || t == 93;
        EXPECT_EQ(IsAttackJobType(t), attack ? 1 : 0) << t;
    }
    EXPECT_EQ(GetJobTypeSkills(0), 0);                // none
    EXPECT_EQ(GetJobTypeSkills(4), 9);                // one
    // Two skills are packed into one number, the lower in the low 16 bits and the higher above it:
    // 13 x 65536 + 11 = 851979. Three or more do not fit and give -1, so a caller has to test for
    // that before it splits the value.
    EXPECT_EQ(GetJobTypeSkills(1), 13 * 65536 + 11);  // two
    EXPECT_EQ(GetJobTypeSkills(10), -1);              // five
    EXPECT_EQ(GetJobTypeSkills(44), -1);              // three
}

TEST(JobTypes, CommissionKinds) {
    ASSERT_NE(GetCommissionKindRecord(0), nullptr);
    const CommissionKindRecord* first = GetCommissionKindRecord(0);
    // The length is bounded by the size of the field, so the read stays inside it even when a name
    // fills it with no terminator.
    EXPECT_EQ(std::string(first->name, strnlen(first->name, sizeof first->name)), Big5("買進交易品"));
    EXPECT_EQ(first->zero, 0);
    EXPECT_EQ(GetCommissionKindRecord(9)->target, 0x16);
    EXPECT_EQ(GetCommissionKindRecord(17)->target, 0x20);
    // The kinds run from 0 to 17. Unlike the job type lookup, this one gives a null pointer
    // outside its range, so the result has to be tested before use.
    EXPECT_EQ(GetCommissionKindRecord(18), nullptr);
    EXPECT_EQ(GetCommissionKindRecord(-1), nullptr);
}

// Gives the tests direct access to the stored job and class, for states that would otherwise take
// days of play or a career to reach.
class JobRules : public worldtest::SampleWorldTest {
protected:
    // The reference points into the live table: a write takes effect at once and goes past the
    // clamping and payments that AssignJob does.
    static PersonJobRecord& Job(int id) { return GetPersonTable().JobRows()[id]; }
    // Replaces just the class bits of the word and leaves its other bits as they were.
    static void SetClassOf(int id, int cls) {
        SetBits16(GetPersonTable().BaseRows()[id].classWord, static_cast<uint32_t>(cls), BASE_CLASS_MASK);
    }
};

// Type 69 needs a team of three. The term could depend on both the day of the month and the random
// draw, so all thirty days are tried with five seeds each. The 10 days given to AssignJob lie
// outside the expected range, so a term that SetJobTerm failed to replace would be noticed.
TEST_F(JobRules, ATeamJobAlwaysRunsThirtyToThirtyNineDays) {
    CPerson& p = GetPerson(1);
    for (int day = 0; day < 30; ++day) {
        g_World.CWorldHeader::SetDate(0, 0, day);
        for (int seed = 0; seed < 5; ++seed) {
            // The seeds lie 7919 apart and the day adds at most 29, so no two rounds share a seed.
            SetRandomSeed(static_cast<uint32_t>(seed * 7919 + day));
            p.AssignJob(69, 0, 10, 0, 258, 1, FACTION_NONE, PERSON_NONE);
            SetJobTerm(1);
            EXPECT_GE(p.GetJobDaysLeft(), 30);
            EXPECT_LE(p.GetJobDaysLeft(), 39);
            EXPECT_EQ(p.GetJobTermByte(), p.GetJobDaysLeft());
        }
    }
}

// A job aimed at a place gets 5 to 14 days here, and one without a target gets 30 to 49. Forty
// seeds are tried because the length is drawn at random.
TEST_F(JobRules, TermsByKind) {
    CPerson& p = GetPerson(1);
    for (int seed = 0; seed < 40; ++seed) {
        SetRandomSeed(static_cast<uint32_t>(seed));
        p.AssignJob(16, 0, 10, 0, 5, 0, FACTION_NONE, PERSON_NONE);
        SetJobTerm(1);
        EXPECT_GE(p.GetJobDaysLeft(), 5);
        EXPECT_LE(p.GetJobDaysLeft(), 14);
        p.AssignJob(6, 0, 10, 0, 0, 0, FACTION_NONE, PERSON_NONE);  // no target
        SetJobTerm(1);
        EXPECT_GE(p.GetJobDaysLeft(), 30);
        EXPECT_LE(p.GetJobDaysLeft(), 49);
    }
}

// The value 255 is kept for a job with no term, so a real term has to stop at 254. A term of 300
// days is stored as 254 and not cut to a byte, which would leave 44. The funds are held in 16 bits
// and stop at 65535 in the same way, both for what is left and for what was given at the start.
TEST_F(JobRules, DaysAboveTheTermLimitAreStoredAs254AndNoTermStays) {
    CPerson& p = GetPerson(1);
    p.AssignJob(3, 0, 300, 70000, 0, 0, FACTION_NONE, PERSON_NONE);
    EXPECT_EQ(p.GetJobDaysLeft(), 254);
    EXPECT_EQ(p.GetJobFundsLeft(), 65535);
    EXPECT_EQ(p.GetJobFundsAtStart(), 65535);
    p.AssignJob(3, 0, 255, 10, 0, 0, FACTION_NONE, PERSON_NONE);
    EXPECT_EQ(p.GetJobDaysLeft(), 255);
    EXPECT_EQ(p.GetJobStatus(), 1);
}

// The job itself is still written; just the status stays 0. A check of the status alone would thus
// miss this person's job, which matters when a crew is gathered.
TEST_F(JobRules, APersonWithoutClassKeepsJobStatusZero) {
    SetClassOf(1, 0);
    GetPerson(1).AssignJob(3, 0, 30, 10, 0, 0, FACTION_NONE, PERSON_NONE);
    EXPECT_EQ(GetPerson(1).GetJobType(), 3);
    EXPECT_EQ(GetPerson(1).GetJobStatus(), 0);
}

TEST_F(JobRules, TheHomePlacePaysItsOwnJobsAndTheSeatAnothersOrder) {
    CPerson& p = GetPerson(1);
    CPlace& home = GetPlaceById(p.GetHomePlaceId());
    // The amounts are chosen so that the first job can be paid in full and the second cannot: 5000
    // - 3000 leaves 2000, and taking 3000 more stops at 0.
    home.SetWarFunds(5000);
    home.SetProvisions(10000);
    p.AssignJob(3, 0, 30, 3000, 0, 0, p.GetFactionId(), PERSON_NONE);
    EXPECT_EQ(home.GetWarFunds(), 2000);
    p.AssignJob(3, 0, 30, 3000, 0, 0, FACTION_NONE, PERSON_NONE);
    EXPECT_EQ(home.GetWarFunds(), 0) << "never below nothing";
    // Type 1 sends the person to sell provisions, so its funds are goods and not money. They count
    // in thousands: 4 takes 4000 from the 10000 in store.
    p.AssignJob(1, 0, 30, 4, 0, 0, p.GetFactionId(), PERSON_NONE);
    EXPECT_EQ(home.GetProvisions(), 6000);
    EXPECT_EQ(p.IsAbsent(), 1) << "a person of the lower five goes to do it";
    // Clearing the job must also bring the person back and drop both the client and the client's
    // faction, or the next rule would still see the old order.
    p.ClearJob();
    EXPECT_EQ(p.IsAbsent(), 0);
    EXPECT_EQ(p.GetJobType(), JOB_NONE);
    EXPECT_EQ(p.GetJobClient(), PERSON_NONE);
    EXPECT_EQ(p.GetJobClientFaction(), FACTION_NONE);
}

TEST_F(JobRules, AHouseMemberPaysFromHisRegionsBranchAndAHousesOrderFromItsMainBranch) {
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(0);
    CPerson& member = GetPerson(633);
    // The member is paid from the branch in the region of his home, which need not be the main
    // branch.
    const int b = house.nFindBranchInRegionOf(member.GetHomePlaceId());
    // The setters below take this as a branch number, so a house without a branch in the region
    // must stop the test here.
    ASSERT_LT(b, BRANCH_NONE);
    house.SetBranchFunds(b, 5000);
    house.SetBranchAmount2(b, 700);
    // The money jobs draw on the branch funds, 5000 - 3000 = 2000. The sale of crossbows draws on
    // the second amount instead, 700 - 300 = 400, and leaves the money alone.
    member.AssignJob(3, 632, 30, 3000, 0, 0, member.GetFactionId(), PERSON_NONE);
    EXPECT_EQ(house.GetBranchFunds(b), 2000);
    // The crossbows he is sent to sell come from the branch's stock.
    member.AssignJob(99, 632, 30, 300, 0, 0, member.GetFactionId(), PERSON_NONE);
    EXPECT_EQ(house.GetBranchAmount2(b), 400);
    EXPECT_EQ(house.GetBranchFunds(b), 2000);
    // The special job asks for 2500 where 2000 are left, so the branch ends at 0.
    member.StartSpecialJob142(632, 20, 2500);
    EXPECT_EQ(house.GetBranchFunds(b), 0) << "never below nothing";

    // A lord's man ordered by the house is paid from its main branch, and
    // his own side pays nothing.
    CPerson& p = GetPerson(1);
    CPlace& home = GetPlaceById(p.GetHomePlaceId());
    home.SetWarFunds(5000);
    const int main = house.GetMainBranch();
    // Set again here because the main branch may be the same one that has just been emptied.
    house.SetBranchFunds(main, 9000);
    // The faction given is the one that stands for the house, and this decides who pays: 9000 -
    // 4000 = 5000 at the main branch, with the home place untouched.
    p.AssignJob(3, 632, 30, 4000, 0, 0, MerchantHouseIndexToFactionId(0), PERSON_NONE);
    EXPECT_EQ(house.GetBranchFunds(main), 5000);
    EXPECT_EQ(home.GetWarFunds(), 5000);
}

// What the protagonist's job hands him when it is given: a treasure hunt's
// find waits with its keeper, a delivery's piece and a pedlar's ten pieces
// come to him (the pedlar's funds are pieces he hands over first), any other
// job pays its funds in gold.
TEST_F(JobRules, TheProtagonistsJobHandsOverItsItemsOrPaysHisFunds) {
    const int me = 1;
    g_Shell.SetProtagonistId(me);
    constexpr int kUnique = 124, kStock = 9;
    struct Case {
        // The expected gold is what is added to the 1000 he starts with. The pedlar's row gives up
        // 3 pieces of 5 and receives 10, so 12 remain, while the ordinary job turns funds of 20
        // into 200 gold. The first two rows carry funds of 5 as well and still expect no gold,
        // since such jobs hand over an item instead.
        int type, target, second, funds;
        int owner, stock, gold;
    } cases[] = {
        {36, 0, kUnique, 5, 1014, 5, 0},
        {118, 0, kUnique, 5, me, 5, 0},
        {115, kStock, 255, 3, PERSON_NONE, 5 - 3 + 10, 0},
        {3, 0, 0, 20, PERSON_NONE, 5, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Owner, stock and gold are put back for each row, as the job before has changed them.
        GetItemById(kUnique).ClearOwner();
        GetItemById(kStock).SetCount(5);
        SetProtagonistGold(1000);
        GetPerson(me).AssignJob(c.type, me, 30, c.funds, c.target, c.second, GetPerson(me).GetFactionId(), PERSON_NONE);
        EXPECT_EQ(GetItemById(kUnique).GetOwner(), c.owner);
        EXPECT_EQ(GetItemById(kStock).GetCount(), c.stock);
        EXPECT_EQ(GetProtagonistGold(), 1000 + c.gold);
    }
}

// An id equal to the table's count is the first one outside it and must give an empty name and not
// a read past the end.
TEST_F(JobRules, TargetNamesOfItemsAndWaterwayZones) {
    struct Case {
        int kind;
        int target;
        std::string expected;
    };
    // The sample's zones may be unnamed; the zone's own name is what counts.
    const int zone = 2;
    const Case cases[] = {
        {6, 3, GetItemById(3).GetName()},
        {6, ITEM_COUNT, ""},
        {9, zone, GetWaterwayTable().GetZone(zone).GetName()},
        {9, WATERWAY_COUNT, ""},
    };
    for (const Case& c : cases) {
        // Looks up the first job type with the wanted target kind, so the test does not rest on a
        // fixed type number.
        int type = -1;
        for (int t = 0; t < JOB_TYPE_COUNT && type < 0; ++t)
            if (GetJobTypeTargetKind(GetJobTypeRecord(t)) == c.kind) type = t;
        ASSERT_GE(type, 0) << c.kind;
        // An empty expected name would let the valid item pass for the same reason as the one
        // outside the table, so it is ruled out here. Zones are left out of this check because
        // theirs may be empty.
        if (c.kind == 6 && c.target < ITEM_COUNT) {
            ASSERT_FALSE(c.expected.empty());
        }
        EXPECT_EQ(GetJobTargetName(type, c.target, 0), c.expected) << c.kind << "/" << c.target;
    }
}

TEST_F(JobRules, AJobOnAScenicSiteNamesTheSitesPlace) {
    // Finds the first type whose target kind is 15, the kind that aims at a scenic site.
    int type = -1;
    for (int t = 0; t < JOB_TYPE_COUNT && type < 0; ++t)
        if (GetJobTypeTargetKind(GetJobTypeRecord(t)) == 15) type = t;
    ASSERT_GE(type, 0);
    const int site = 5;
    const int place = GetScenicSiteRecord(site).place;
    ASSERT_TRUE(bIsValidPlaceId(place));
    // Empties the argument first, so the place found afterwards must have been put there by the
    // call.
    g_MessageText.SetPlaceArg(PLACE_NONE, 0);
    // Sites share one range of numbers with other catalogue entries, so the target is the site's
    // index plus the start of its section. The place argument then takes the site's place, and the
    // last value, 7, goes to the item argument.
    PutJobTargetArgument(type, CATALOGUE_FIRST_SITE + site, 7);
    EXPECT_EQ(g_MessageText.GetPlaceArg(0), static_cast<uint32_t>(place));
    EXPECT_EQ(g_MessageText.GetArg(ARG_ITEM, 0), 7u);
}

// The text is kept with the protagonist and not with the job, so each way in which a job can end
// or be replaced has to update it. Three ways are tried: clearing the job, giving one that does
// not aim at a faction, and starting the special job.
TEST_F(JobRules, TheProtagonistsWorkTextFollowsHisJobOnAFaction) {
    const int me = 1;
    g_Shell.SetProtagonistId(me);
    int onFaction = -1, elsewhere = -1;
    // Looks for one type that aims at a faction (target kind 3) and one that does not.
    for (int t = 0; t < 32; ++t) {
        const int kind = GetJobTypeTargetKind(GetJobTypeRecord(t));
        if (kind == 3 && onFaction < 0) onFaction = t;
        if (kind != 3 && elsewhere < 0) elsewhere = t;
    }
    ASSERT_GE(onFaction, 0);
    ASSERT_GE(elsewhere, 0);
    CProtagonist& state = GetProtagonistTable();
    CPerson& p = GetPerson(me);
    const std::string faction2 = GetFactionById(2).GetNameText();
    ASSERT_FALSE(faction2.empty());

    p.AssignJob(onFaction, me, 30, 0, 2, 255, p.GetFactionId(), PERSON_NONE);
    // A search with rfind at position 0 tests whether the text starts with the name. Two bytes are
    // one Big5 character, so just the first character of the name is compared and the rest of the
    // wording is left open.
    EXPECT_EQ(std::string(state.GetWorkText()).rfind(faction2.substr(0, 2), 0), 0u) << state.GetWorkText();
    p.ClearJob();
    EXPECT_STREQ(state.GetWorkText(), "");
    // The text must be filled again before each way of ending the job, or its being empty would
    // prove nothing.
    p.AssignJob(onFaction, me, 30, 0, 2, 255, p.GetFactionId(), PERSON_NONE);
    p.AssignJob(elsewhere, me, 30, 0, 0, 255, p.GetFactionId(), PERSON_NONE);
    EXPECT_STREQ(state.GetWorkText(), "");
    p.AssignJob(onFaction, me, 30, 0, 2, 255, p.GetFactionId(), PERSON_NONE);
    p.StartSpecialJob142(me, 30, 0);
    EXPECT_STREQ(state.GetWorkText(), "");
}

// The text is built from the faction's name, which changes with its head. Installing a new head
// must therefore write the text again, though the job itself stays the same.
TEST_F(JobRules, TheWorkTextNamesTheNewHeadOfTheFactionItAimsAt) {
    const int me = 1;
    g_Shell.SetProtagonistId(me);
    int onFaction = -1;
    for (int t = 0; t < 32 && onFaction < 0; ++t)
        if (GetJobTypeTargetKind(GetJobTypeRecord(t)) == 3) onFaction = t;
    ASSERT_GE(onFaction, 0);
    // A member of force 2 whose family name differs from its lord's.
    const std::string before = GetFactionById(2).GetNameText();
    int heir = PERSON_NONE;
    for (int q = 0; q < OFFICER_COUNT && heir == PERSON_NONE; ++q) {
        // Passes over the present lord, persons of other factions and persons who do not exist.
        if (q == GetFactionById(2).GetHeadId() || GetPerson(q).GetFactionId() != 2 || !GetPerson(q).bExists()) continue;
        // The heir needs another family name than his lord, since with the same one the faction's
        // name might not change. The comparison stops at the terminator or after 9 bytes.
        if (std::strncmp(GetPersonTable().BaseRows()[q].familyName,
                         GetPersonTable().BaseRows()[GetFactionById(2).GetHeadId()].familyName, 9) != 0)
            heir = q;
    }
    ASSERT_NE(heir, PERSON_NONE);
    CPerson& p = GetPerson(me);
    p.AssignJob(onFaction, me, 30, 0, 2, 255, p.GetFactionId(), PERSON_NONE);
    const std::string textBefore = GetProtagonistTable().GetWorkText();
    InstallFactionHead(heir, 0, 0);
    const std::string after = GetFactionById(2).GetNameText();
    // Makes sure the change of head really gave the faction a new name before the text is judged
    // by it.
    ASSERT_NE(before, after);
    EXPECT_NE(std::string(GetProtagonistTable().GetWorkText()), textBefore);
    EXPECT_EQ(std::string(GetProtagonistTable().GetWorkText()).rfind(after.substr(0, 2), 0), 0u);
}

// Both special types must survive this call, and an ordinary job given the same treatment must
// not. The later types are written straight into the record, so the three checks differ in the job
// type and little else.
TEST_F(JobRules, SpecialJobsOutliveTheOrdinaryEnd) {
    CPerson& p = GetPerson(1);
    p.StartSpecialJob142(0, 20, 0);
    p.ClearJobUnlessSpecial();
    EXPECT_EQ(p.GetJobType(), JOB_SPECIAL);
    Job(1).jobType = JOB_COUNCIL_SPECIAL;
    p.ClearJobUnlessSpecial();
    EXPECT_EQ(p.GetJobType(), JOB_COUNCIL_SPECIAL);
    Job(1).jobType = 3;
    p.ClearJobUnlessSpecial();
    EXPECT_EQ(p.GetJobType(), JOB_NONE);
}

// Asking for the achievement is not a plain read: for the special job it returns 0 and also clears
// the job. Code that needs the job's data has to take it before this call.
TEST_F(JobRules, AchievementOfTheSpecialJobEndsIt) {
    CPerson& p = GetPerson(1);
    p.StartSpecialJob142(0, 20, 0);
    EXPECT_EQ(GetJobAchievement(1), 0u);
    EXPECT_EQ(p.GetJobType(), JOB_NONE);
}

// The value is result x base / standard, multiplied by the row's funds over the recorded funds
// when any are recorded. For type 13 a result of 3 gives 3 x 100 / 2 = 150, a result of 9 would
// give 450 and is held at 200, and a result of 1 with funds of 6000 gives 50 x 3000 / 6000 = 25.
// Recorded funds of 0 leave the ratio out, which also avoids a division by zero.
TEST_F(JobRules, AchievementIsCappedAtTwiceTheBaseEvenForLargeResults) {
    CPerson& p = GetPerson(1);
    p.AssignJob(13, 0, 30, 0, 0, 0, FACTION_NONE, PERSON_NONE);  // class 5: base 100, standard 2
    struct Case {
        int result, funds;
        uint32_t expected;
    } cases[] = {
        {1, 0, 50},  // result x base / standard
        {3, 0, 150},
        {9, 0, 200},    // capped
        {65535, 0, 0},  // 65535 counts as nothing
        {1, 3000, 50},  // row funds 3000 / record funds 3000
        {1, 6000, 25},
        // 3000 x 14317 x 100 wraps in 32 bits to a value that would read 99.
        {14317, 664, 200},
    };
    // The last row needs a product wider than 32 bits: 3000 x 14317 x 100 = 4295100000, which is
    // 132704 above 2 to the 32nd. Divided by 664 and then by 2, that remainder gives 99 and would
    // slip under the limit unnoticed.
    for (const Case& c : cases) {
        Job(1).result = static_cast<uint16_t>(c.result);
        Job(1).fundsLeft = static_cast<uint16_t>(c.funds);
        EXPECT_EQ(GetJobAchievement(1), c.expected) << c.result << " " << c.funds;
    }
}

TEST_F(JobRules, OpennessFollowsLineRankAndConduct) {
    CPerson& p = GetPerson(1);  // class 3 of force 0
    // The person's class must be at least the job's and both must belong to the same line. Class 3
    // therefore opens type 3, while type 4 asks for class 4 and type 33 is of class 14.
    EXPECT_EQ(IsJobOpenToPerson(GetJobTypeRecord(3), 1, 1), 1);
    EXPECT_EQ(IsJobOpenToPerson(GetJobTypeRecord(4), 1, 1), 0) << "class 4 asks more";
    EXPECT_EQ(IsJobOpenToPerson(GetJobTypeRecord(33), 1, 1), 0) << "another line";
    SetClassOf(1, 5);
    p.SetNotoriety(50);
    // These two calls differ in the last argument alone: with 0 the job is open to him, and with 1
    // it is closed.
    EXPECT_EQ(IsJobOpenToPerson(GetJobTypeRecord(19), 1, 0), 1);
    EXPECT_EQ(IsJobOpenToPerson(GetJobTypeRecord(19), 1, 1), 0);
    // Person 1000 is refused the job that person 1 has just been allowed.
    EXPECT_EQ(IsJobOpenToPerson(GetJobTypeRecord(19), 1000, 0), 0);
    // A merchant of class 9 may take class 9 jobs, not class 10 ones.
    GetPersonTable().StatusRows()[1].faction = 70;
    SetClassOf(1, 9);
    EXPECT_EQ(IsJobOpenToPerson(GetJobTypeRecord(94), 1, 0), 1);
    EXPECT_EQ(IsJobOpenToPerson(GetJobTypeRecord(102), 1, 0), 0);
}

TEST_F(JobRules, AStandingFourPersonKeepsARunOutJob) {
    // Another person is made protagonist, so that person 1 is treated as an ordinary officer when
    // his job is checked.
    g_Shell.SetProtagonistId(10);
    CPerson& p = GetPerson(1);
    p.AssignJob(3, 0, 1, 0, 0, 0, FACTION_NONE, PERSON_NONE);
    // Lets the term run out at once, without passing days that could set off other rules.
    Job(1).daysLeft = 0;
    // The standing bits are the one thing changed between the two checks: with 4 the finished job
    // stays, and with 1 it is cleared.
    p.SetStandingBits(4, PERSON_NONE);
    p.CheckJobEnd();
    EXPECT_EQ(p.GetJobType(), 3);
    p.SetStandingBits(1, PERSON_NONE);
    p.CheckJobEnd();
    EXPECT_EQ(p.GetJobType(), JOB_NONE) << "the client is not the protagonist's superior";
}

// A record whose job a completion rule has ended is left marked done; the
// monthly check clears that mark. The special jobs stay as they are.
TEST_F(JobRules, TheMonthlyCheckClearsADoneMarkLeftWithoutAJob) {
    g_Shell.SetProtagonistId(10);
    // The status in each row is the one expected after the check, while all rows start from 3, the
    // done mark.
    const struct { int type, status; } cases[] = {{JOB_NONE, 0}, {142, 3}, {143, 3}};
    for (const auto& c : cases) {
        CPerson& p = GetPerson(1);
        p.ClearJob();
        // Written after ClearJob has reset the record, so that just the type and the mark are left
        // to decide the outcome.
        Job(1).jobType = static_cast<uint8_t>(c.type);
        p.SetJobStatus(3);
        ASSERT_EQ(p.GetJobStatus(), 3) << c.type;
        p.CheckJobEnd();
        EXPECT_EQ(p.GetJobStatus(), c.status) << c.type;
        EXPECT_EQ(p.GetJobType(), c.type);
    }
}

TEST_F(JobRules, ACrewJobEndsThroughItsLeaderForAll) {
    // Protagonist without faction: run-out jobs end at the monthly check.
    g_Shell.SetProtagonistId(296);
    // Person 1 leads: all three records name him in the last argument of AssignJob, his own
    // included.
    const int crew[] = {1, 2, 4};
    for (int id : crew) {
        GetPerson(id).SetHomePlace(0);
        GetPerson(id).AssignJob(69, 0, 1, 0, 258, 0, FACTION_NONE, 1);
        Job(id).daysLeft = 0;
    }
    // The partner is checked first and on purpose. If his check ended the job, the crew would
    // break up one by one and its leader would be left with too few men.
    GetPerson(2).CheckJobEnd();
    for (int id : crew) EXPECT_EQ(GetPerson(id).GetJobType(), 69) << "a partner does nothing";
    // One call for the leader clears the whole crew, so a caller that goes through all persons
    // must expect later ones to have lost their job already.
    GetPerson(1).CheckJobEnd();
    for (int id : crew) EXPECT_EQ(GetPerson(id).GetJobType(), JOB_NONE) << id;
}

// A country or province attack is worth the castles of the area that have a
// holder, and marches only on a held castle not of the person's faction.
TEST_F(JobRules, AnAreaAttackCountsAndMarchesOnHeldCastlesOnly) {
    // Person 1 of faction 0 lives at castle 0; castle 46 lies beyond fifteen
    // days of it once the lords' castles other than factions 0 and 2 stand
    // empty and the two are allied.
    constexpr int kPerson = 1, kFar = 46;
    struct Case {
        int type;
        bool byProvince;
    };
    for (const Case c : {Case{29, false}, Case{31, true}}) {
        SCOPED_TRACE(c.type);
        // The round before has emptied castles and changed relations, so the scenario is loaded
        // afresh.
        g_World.Reset();
        ASSERT_EQ(g_World.LoadScenario(1), 1);
        CPerson& p = GetPerson(kPerson);
        ASSERT_EQ(p.GetFactionId(), 0);
        const auto area = [&](int id) {
            return c.byProvince ? GetCastleById(id).GetProvince() == GetCastleById(kFar).GetProvince()
                                : GetCastleById(id).GetCountryId() == GetCastleById(kFar).GetCountryId();
        };
        const int target = c.byProvince ? GetCastleById(kFar).GetProvince() : GetCastleById(kFar).GetCountryId();
        // The far castle is emptied before the count, so the area holds at least one castle that
        // must not be counted.
        GetCastleById(kFar).SetHolderId(PERSON_NONE);
        int held = 0;
        // Counts the castles of the area that have a holder, whoever it is. The rule under test
        // gives 500 merit and a value of 10000 for each, so three held castles would give 1500 and
        // 30000.
        for (int id = 0; id < CASTLE_COUNT; ++id) held += area(id) && GetCastleById(id).IsHeld();
        ASSERT_GT(held, 0);
        p.AssignJob(c.type, PERSON_NONE, 60, 0, target, 0, FACTION_NONE, PERSON_NONE);
        EXPECT_EQ(GetAttackJobMerit(kPerson), 500 * held);
        EXPECT_EQ(GetAttackJobValue(kPerson), 10000 * held);
        // The way to the far castle; every other castle of the area his own:
        // nothing to march on.
        for (int id = 0; id < CASTLE_COUNT; ++id) {
            const int owner = GetPlaceById(id).GetOwnerFactionId();
            if (owner != 0 && owner != 2) GetCastleById(id).SetHolderId(PERSON_NONE);
        }
        // Each faction keeps its own view of the other, so the alliance has to be entered on both
        // sides.
        GetFactionById(0).SetRelationStatus(2, RELATION_ALLIED);
        GetFactionById(2).SetRelationStatus(0, RELATION_ALLIED);
        // Person 1 becomes the holder of all the others in the area, which makes them castles of
        // his own faction and no target for him.
        for (int id = 0; id < CASTLE_COUNT; ++id)
            if (area(id) && id != kFar) GetCastleById(id).SetHolderId(kPerson);
        const uint32_t cost = nGetTravelCost(p.GetHomePlaceId(), kFar);
        ASSERT_NE(cost, ROUTE_COST_UNREACHED);
        // The division rounds up to whole days: a cost of 360 is 15 days and 361 is already 16.
        // The assertion makes certain that the castle lies farther than 15 days, as the setup
        // needs.
        ASSERT_GT((cost + 23) / 24, 15u);
        // The far castle is still empty here, so neither it nor his own castles may be chosen.
        EXPECT_EQ(GetAttackJobTargetPlace(kPerson), PLACE_NONE);
        // Held by the ally, the far castle is the one.
        int ally = -1;
        // Any living member of faction 2 will do as holder, as his faction is what counts.
        for (int id = 2; id < HISTORICAL_PERSON_COUNT && ally < 0; ++id)
            if (GetPerson(id).bExists() && GetPerson(id).GetFactionId() == 2) ally = id;
        ASSERT_GE(ally, 0);
        // The holder is the one thing that changes before the second question, so the new answer
        // comes from that. It also shows that a castle held by an ally remains a possible target.
        GetCastleById(kFar).SetHolderId(ally);
        EXPECT_EQ(GetAttackJobTargetPlace(kPerson), kFar);
    }
}

// The nearest candidate decides alone. When it is not beyond the given days the answer is
// PLACE_NONE, even though castle 9 lies farther away and is not tried in its stead.
TEST_F(JobRules, AMarchTargetMustLieBeyondTheGivenDays) {
    int candidates[] = {3, 9};
    uint32_t cost = nGetTravelCost(0, 3);
    // The rest depends on castle 3 being the nearer of the two, so this is checked first.
    ASSERT_LT(cost, nGetTravelCost(0, 9));
    // Whole days, rounded up. With exactly this many days castle 3 is not beyond the limit, and
    // with one day less it is.
    int days = static_cast<int>((cost + 23) / 24);
    EXPECT_EQ(PickNearestCastleBeyond(0, days, candidates, 2), PLACE_NONE) << "the nearest is not beyond";
    EXPECT_EQ(PickNearestCastleBeyond(0, days - 1, candidates, 2), 3);
    // A limit of 0 days rules out distance as the reason, so the refusal must come from the kind
    // of place.
    int towns[] = {180};
    EXPECT_EQ(PickNearestCastleBeyond(0, 0, towns, 1), PLACE_NONE) << "only a castle is marched on";
}

// Three officers of one faction who share a home, the first of them first.
bool FindThreeOfficersAtOneHome(int (&crew)[3]) {
    // The first officer found fixes the faction and the home, and the search does not go back to
    // try another. It can fail although three such officers exist elsewhere, and crew is then
    // filled in part.
    int found = 0;
    for (int id = 0; id < 800 && found < 3; ++id) {
        CPerson& p = GetPerson(id);
        // Officers without a class are left out because AssignJob would give them status 0.
        if (!p.bExists() || p.GetClass() == 0) continue;
        if (found > 0 && (p.GetFactionId() != GetPerson(crew[0]).GetFactionId() ||
                          p.GetHomePlaceId() != GetPerson(crew[0]).GetHomePlaceId()))
            continue;
        crew[found++] = id;
    }
    return found == 3;
}

}  // namespace

// A crew: the leader first, then his partners of the same faction and home,
// best seamen first; a crew short of its size ends everyone's job.
TEST_F(JobRules, ACrewIsGatheredBehindItsLeaderBestSeamenFirstOrEndedWhenShort) {
    int crew[3] = {-1, -1, -1};
    ASSERT_TRUE(FindThreeOfficersAtOneHome(crew)) << "the sample has three officers at one home";
    const int leader = crew[0];
    // The leader is named as the second target in all three records, his own too. This is what
    // ties the crew together when it is gathered.
    for (int i = 0; i < 3; ++i) GetPerson(crew[i]).AssignJob(69, 0, 10, 0, 258, leader, FACTION_NONE, PERSON_NONE);
    // The merits run against the order in which the officers were found, so a crew listed by
    // number alone would fail the test.
    GetPerson(crew[1]).SetNavyMerit(100);
    GetPerson(crew[2]).SetNavyMerit(900);

    int out[5] = {};
    // The question is put by a partner and not by the leader, and the leader must still come
    // first. The partner with 900 merit then stands before the one with 100, though the latter
    // asked.
    ASSERT_EQ(GatherJobPartners(crew[1], out, 3, 69), 3);
    EXPECT_EQ(out[0], leader);
    EXPECT_EQ(out[1], crew[2]);
    EXPECT_EQ(out[2], crew[1]);
    for (int id : crew) EXPECT_EQ(GetPerson(id).GetJobType(), 69);

    // One partner short of a crew of four: every gathered job ends.
    EXPECT_EQ(GatherJobPartners(leader, out, 4, 69), 3);
    for (int id : crew) EXPECT_FALSE(GetPerson(id).bHasJobStatus()) << id;
}

// A partner without a class takes the crew's job with status 0; he is on the
// job all the same and fills his place in the crew.
TEST_F(JobRules, AClasslessPartnerCountsInTheCrew) {
    int crew[3] = {-1, -1, -1};
    ASSERT_TRUE(FindThreeOfficersAtOneHome(crew)) << "the sample has three officers at one home";
    const int leader = crew[0];
    // Comes after the search, which skips persons without a class, and before AssignJob, which
    // reads the class to set the status.
    GetPerson(crew[2]).SetClassBits(0);
    for (int i = 0; i < 3; ++i) GetPerson(crew[i]).AssignJob(69, 0, 10, 0, 258, leader, FACTION_NONE, PERSON_NONE);
    // Confirms the case is the intended one: the job is on his record although its status says 0.
    ASSERT_EQ(GetPerson(crew[2]).GetJobStatus(), 0);
    ASSERT_EQ(GetPerson(crew[2]).GetJobType(), 69);

    int out[3] = {};
    // Gathering must go by the job type. If it went by the status it would find two of three and
    // end the job for all of them.
    ASSERT_EQ(GatherJobPartners(leader, out, 3, 69), 3);
    EXPECT_EQ(out[0], leader);
    // No merit is set here, so the order of the two partners is left open and they are compared as
    // a set.
    EXPECT_EQ(std::set<int>(out + 1, out + 3), (std::set<int>{crew[1], crew[2]}));
    for (int id : crew) EXPECT_EQ(GetPerson(id).GetJobType(), 69) << id;
}
