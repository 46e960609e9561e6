/*
 * Runs a multiple-choice quiz put to the protagonist by another person. Each generator in the
 * table has two modes: with check set it only reports whether the present world can supply a
 * question, otherwise it sets the message arguments, collects one right and three wrong answers
 * and asks. RunQuiz checks the whole table first and then draws one of the askable entries. The
 * answers meet in AskQuizQuestion, which shuffles them, shows the menu and returns 1 for a right
 * choice. The goods question carries its subject from the check to the asking in a global.
 */
#include "persons/quiz.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "persons/daily_rand.h"
#include "persons/interaction_talk.h"
#include "persons/lessons.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/catalogue.h"
#include "world/catalogue_records.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/goods.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/succession.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <algorithm>
#include <vector>

// Set by the checking call of AskGoodsTown and read by its asking call, so the two must come in
// that order. GOODS_NONE means that no goods qualified.
int g_QuizGoods = GOODS_NONE;
int g_QuizPair = 0;

namespace {

using Ids = std::vector<int>;

CPerson& QuizPerson(int id) { return GetAnyPersonById(id); }
// The id is tested first, because the filter needs a person record to look at.
int Exists(int id) { return bIsAnyPersonId(id) && PassesPersonFilter(QuizPerson(id), 0); }
std::string Name(int person) { return GetPersonNameById(person); }
std::string PlaceName(int place) { return GetPlaceNameById(place); }
std::string CommanderyName(int country) { return GetCountryNameText(GetCountryRecord(country)); }

// Fisher-Yates with the shared generator.
void Shuffle(Ids& ids) {
    // The index is drawn from 0 to i - 1 and may hit the last element itself, which lets an
    // element stay in place. Lists of length 0 or 1 are left alone.
    for (size_t i = ids.size(); i > 1; --i) std::swap(ids[i - 1], ids[Rand(static_cast<uint16_t>(i))]);
}

// The list must not be empty, as there would be no element to return; callers test that
// beforehand.
int Pick(const Ids& ids) { return ids[Rand(static_cast<uint16_t>(ids.size()))]; }

// Three different members of the list drawn at random, none equal to `not`.
Ids PickThree(Ids pool, int not_) {
    // Every copy of the excluded id goes, so the right answer cannot be drawn from the pool.
    // Callers whose pool already lacks the answer pass -1, which matches no id.
    pool.erase(std::remove(pool.begin(), pool.end(), not_), pool.end());
    Shuffle(pool);
    // The minimum keeps resize from lengthening a short list, which would add zeros, and 0 is
    // itself a usable id.
    pool.resize(std::min<size_t>(pool.size(), 3));
    while (pool.size() < 3) pool.push_back(not_);
    return pool;
}

Ids ToIds(const uint32_t* raw, int n) { return Ids(raw, raw + n); }

int Ask(int questioner, MessageId question, const std::string& correct, const std::vector<std::string>& wrong) {
    // The list needs at least three entries. The third one goes last because AskQuizQuestion takes
    // it after the question.
    return AskQuizQuestion(correct, wrong[0], wrong[1], questioner, question, wrong[2]);
}

// ------------------------------------------------------------ generators

int AskForceRank(int questioner, int check) {
    uint32_t raw[FORCE_COUNT];
    const int n = QueryForces(FACTION_NONE, raw, 0, nullptr);
    SortForceIds(0, raw, n, 2, nullptr);
    auto score = [&](int i) { return GetForceByIndex(static_cast<int>(raw[i])).GetCachedDominance(); };
    // The answer is the second force in the sorted list, so its score must differ from both
    // neighbours. Scores of 900, 700, 700 make the question ambiguous, while 900, 700, 500, 500,
    // 100 will do. The count is tested first so that no unfilled entry is read.
    const int askable =
        n >= 5 && score(0) != score(1) && score(1) != score(2) && GetForceTable().nCountActiveForces() >= 5;
    if (check || !askable) return askable;
    std::vector<std::string> wrong;
    // Entries 2 to 4 are the wrong answers. The first force is not offered.
    for (int i = 2; i < 5; ++i) wrong.push_back(GetFactionName(static_cast<int>(raw[i])));
    return Ask(questioner, 16541, GetFactionName(static_cast<int>(raw[1])), wrong);
}

int AskCastleHolder(int questioner, int check) {
    uint32_t raw[PLACE_COUNT];
    const int n = QueryPlaces(raw, 0x0A000000, nullptr, FACTION_NONE, COUNTRY_NONE, PROVINCE_ANY);
    if (check || n < 4) return n >= 4;
    SortPlaceIds(0, raw, n, 4);
    // Only the first ten castles of the sorted list take part. After the shuffle, entry 0 is asked
    // about and entries 1 to 3 lend their holders as wrong answers.
    Ids castles = ToIds(raw, std::min(n, 10));
    Shuffle(castles);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(castles[0]), 0);
    std::vector<std::string> wrong;
    for (int i = 1; i < 4; ++i) wrong.push_back(Name(GetPlaceById(castles[i]).GetHolderId()));
    return Ask(questioner, 16542, Name(GetPlaceById(castles[0]).GetHolderId()), wrong);
}

int AskScenicSite(int questioner, int check) {
    if (check) return 1;
    Ids sites;
    for (int s = 0; s < SCENIC_SITE_COUNT; ++s) {
        if (s == 4 || s == 17 || s == 18 || s == 23 || s == 25 || s == 28 || s == 30) continue;
        if (GetScenicSiteRecord(s).flags & SCENIC_SITE_UNLISTED) continue;
        sites.push_back(s);
    }
    Shuffle(sites);
    const int site = sites[0];
    const int country = GetScenicSiteRecord(site).country;
    // The picture number follows from the site number: site 10 shows face 873.
    g_MessageText.SetFaceArg(static_cast<uint32_t>(863 + site), 0);
    Ids all;
    for (int c = 0; c < 62; ++c) all.push_back(c);
    std::vector<std::string> wrong;
    for (int c : PickThree(all, country)) wrong.push_back(CommanderyName(c));
    return Ask(questioner, 16543, CommanderyName(country), wrong);
}

int AskPreference(int questioner, int check) {
    uint32_t raw[PERSON_BOUND];
    int n = QueryOfficersByForce(raw, 0x41000000, nullptr, FACTION_NONE, PLACE_NONE);
    // The questioner is squeezed out of the array and the count recomputed, so the minimum of four
    // applies to the officers who are left.
    n = static_cast<int>(std::remove(raw, raw + n, static_cast<uint32_t>(questioner)) - raw);
    if (check || n < 4) return n >= 4;
    SortPersonIds(0, raw, n, 5, 0, nullptr, PERSON_NONE);
    Ids officers = ToIds(raw, std::min(n, 10));
    Shuffle(officers);
    const int subject = officers[0];
    const int group = QuizPerson(subject).GetPreference();
    g_MessageText.SetPersonArg(static_cast<uint32_t>(subject), 2);
    std::vector<std::string> wrong;
    // The four groups are themselves the answers, so the other three are the wrong ones: for group
    // 2 they are 0, 1 and 3.
    for (int g = 0; g < 4; ++g)
        if (g != group) wrong.push_back(GetItemGroupLabel(g));
    return Ask(questioner, 16544, GetItemGroupLabel(group), wrong);
}

const char* TerrainLabel(int town, int bits) {
    // The position in each table is the value of the two lowest foothold bits, so the entries must
    // not be reordered.
    static const char* const castles[4] = {Big5C("海城"), Big5C("平城"), Big5C("山城"), Big5C("空城")};
    static const char* const towns[4] = {Big5C("港町"), Big5C("平地"), Big5C("山地"), Big5C("地下")};
    return (town ? towns : castles)[bits & 3];
}

int AskTerrain(int questioner, int town, MessageId question) {
    uint32_t raw[PLACE_COUNT];
    const int n = town ? QueryTowns(raw, 0, nullptr, FACTION_NONE, COUNTRY_NONE, PROVINCE_ANY, -1)
                       : QueryCastles(raw, 0, nullptr, FACTION_NONE, COUNTRY_NONE, PROVINCE_ANY);
    // The checking call of the two wrappers says yes without a query, so an empty list is caught
    // only here. It returns 0, the same as a wrong answer.
    if (n == 0) return 0;
    const int place = Pick(ToIds(raw, n));
    // Only the two lowest bits describe the terrain: a foothold of 6 gives 2, the third label.
    const int bits = GetPlaceById(place).GetFoothold() & 3;
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    std::vector<std::string> wrong;
    for (int b = 0; b < 4; ++b)
        if (b != bits) wrong.push_back(TerrainLabel(town, b));
    return Ask(questioner, question, TerrainLabel(town, bits), wrong);
}

int AskCastleTerrain(int questioner, int check) { return check ? 1 : AskTerrain(questioner, 0, 16547); }
int AskTownTerrain(int questioner, int check) { return check ? 1 : AskTerrain(questioner, 1, 16548); }

int AskCommandery(int questioner, int town, MessageId question) {
    uint32_t raw[PLACE_COUNT];
    const int n = town ? QueryTowns(raw, 0, nullptr, FACTION_NONE, COUNTRY_NONE, PROVINCE_ANY, -1)
                       : QueryCastles(raw, 0, nullptr, FACTION_NONE, COUNTRY_NONE, PROVINCE_ANY);
    if (n == 0) return 0;
    const int place = Pick(ToIds(raw, n));
    const int country = GetPlaceById(place).GetCountryId();
    // The wrong commanderies come from the same province as the place, which keeps the choice from
    // being settled by the rough region alone.
    Ids sameProvince;
    for (int c = 0; c < COUNTRY_COUNT; ++c)
        if (GetCountryProvinceById(c) == GetCountryProvinceById(country)) sameProvince.push_back(c);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    std::vector<std::string> wrong;
    for (int c : PickThree(sameProvince, country)) wrong.push_back(CommanderyName(c));
    return Ask(questioner, question, CommanderyName(country), wrong);
}

int AskCastleCommandery(int questioner, int check) { return check ? 1 : AskCommandery(questioner, 0, 16549); }
int AskTownCommandery(int questioner, int check) { return check ? 1 : AskCommandery(questioner, 1, 16550); }

int AskGoodsTown(int questioner, int check) {
    // The check shuffles the goods the protagonist has seen and keeps the first that at least one
    // town sells and at least three do not, enough for one right and three wrong answers. Goods
    // with either group bit of 0x3000 are left out.
    if (check) {
        g_QuizGoods = GOODS_NONE;
        Ids goods;
        for (int g = 0; g < GOODS_COUNT; ++g)
            if (GetProtagonistTable().IsGoodsSeen(g) && !((GetGoodsRecord(g)->groups >> 8) & 0x30)) goods.push_back(g);
        Shuffle(goods);
        for (int g : goods) {
            int selling = 0, not_ = 0;
            for (int t = FIRST_TOWN; t < FIRST_TOWN + TOWN_COUNT - 4; ++t)
                (GetTownById(t).SellsGoods(g) ? selling : not_) += 1;
            if (selling >= 1 && not_ >= 3) {
                g_QuizGoods = g;
                return 1;
            }
        }
        return 0;
    }
    if (g_QuizGoods == GOODS_NONE) return 0;
    Ids selling, others;
    // The last four towns are left out here just as in the check. The two ranges must stay alike,
    // or the counts made there no longer guarantee enough towns here.
    for (int t = FIRST_TOWN; t < FIRST_TOWN + TOWN_COUNT - 4; ++t)
        (GetTownById(t).SellsGoods(g_QuizGoods) ? selling : others).push_back(t);
    g_MessageText.SetGoodsArg(static_cast<uint32_t>(g_QuizGoods), 0);
    std::vector<std::string> wrong;
    for (int t : PickThree(others, -1)) wrong.push_back(PlaceName(t));
    return Ask(questioner, 16551, PlaceName(Pick(selling)), wrong);
}

int AskHome(int questioner, int check) {
    Ids persons;
    for (int id = 0; id < CORE_PERSON_COUNT && persons.size() < 840; ++id) {
        // Only acquaintances of the protagonist qualify, and neither he nor the questioner can be
        // the subject.
        if (id == questioner || id == Me() || id == 1057 || !Exists(id) || !QuizPerson(id).IsAcquainted()) continue;
        const int cls = QuizPerson(id).GetClass();
        if (cls == 32 || cls == 33 || cls == 34 || cls == 39 || cls == 40) persons.push_back(id);
    }
    if (check || persons.empty()) return !persons.empty();
    const int subject = Pick(persons);
    const int home = QuizPerson(subject).GetHomePlaceId();
    Ids towns;
    for (int t = FIRST_TOWN; t < FIRST_TOWN + TOWN_COUNT - 4; ++t) towns.push_back(t);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(subject), 2);
    std::vector<std::string> wrong;
    for (int t : PickThree(towns, home)) wrong.push_back(PlaceName(t));
    return Ask(questioner, 16552, PlaceName(home), wrong);
}

int AskHead(int questioner, int check) {
    Ids factions;
    for (int f = FIRST_MERCHANT_HOUSE_FACTION; f < FACTION_COUNT; ++f) {
        CFaction& faction = GetFactionById(f);
        // A faction without a valid head could supply neither a right nor a wrong answer, so it is
        // left out.
        if (faction.IsActive() && bIsPersonId(faction.GetHeadId())) factions.push_back(f);
    }
    if (check || factions.size() < 4) return factions.size() >= 4;
    Shuffle(factions);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(factions[0]), 0);
    std::vector<std::string> wrong;
    for (int i = 1; i < 4; ++i) wrong.push_back(Name(GetFactionById(factions[i]).GetHeadId()));
    return Ask(questioner, 16553, Name(GetFactionById(factions[0]).GetHeadId()), wrong);
}

int AskMountainFortArt(int questioner, int check) {
    // Parallel lists: arts[i] belongs to forts[i], so both must grow together.
    Ids arts, forts;
    int fortsSeen = 0;
    for (int fort = 0; fort < 12; ++fort) {
        int any = 0;
        for (int k = 0; k < 3 && arts.size() < 60; ++k) {
            const int art = GetMountainFortArtCatalogueId(fort, k);
            if (!ProtagonistOwnsCatalogueEntry(art)) continue;
            arts.push_back(art);
            forts.push_back(fort);
            any = 1;
        }
        // Counts a fort once however many of its arts are owned. Three arts of a single fort give
        // 1, which is not enough for a question.
        fortsSeen += any;
    }
    if (check || fortsSeen < 2) return fortsSeen >= 2;
    // The draw is by art and not by fort, so a fort with three owned arts comes up three times as
    // often as a fort with one.
    const int i = Rand(static_cast<uint16_t>(arts.size()));
    Ids others;
    for (int fort = 0; fort < 12; ++fort)
        if (fort != forts[i]) others.push_back(fort);
    g_MessageText.SetFaceArg(static_cast<uint32_t>(arts[i]), 0);
    std::vector<std::string> wrong;
    for (int fort : PickThree(others, -1)) wrong.push_back(PlaceName(FIRST_MOUNTAIN_FORT + fort));
    return Ask(questioner, 16554, PlaceName(FIRST_MOUNTAIN_FORT + forts[i]), wrong);
}

int AskSeaFortTactic(int questioner, int check) {
    Ids arts, forts;
    for (int fort = 0; fort < 16; ++fort) {
        const int art = GetSeaFortArtCatalogueId(fort);
        // Each sea fort has a single art, so the length of the list is also the number of forts
        // and no separate count is needed.
        if (art == CATALOGUE_NONE || !ProtagonistOwnsCatalogueEntry(art)) continue;
        arts.push_back(art);
        forts.push_back(fort);
    }
    if (check || arts.size() < 2) return arts.size() >= 2;
    const int i = Rand(static_cast<uint16_t>(arts.size()));
    Ids all;
    for (int fort = 0; fort < 16; ++fort) all.push_back(fort);
    g_MessageText.SetFaceArg(static_cast<uint32_t>(arts[i]), 0);
    std::vector<std::string> wrong;
    for (int fort : PickThree(all, forts[i])) wrong.push_back(PlaceName(FIRST_SEA_FORT + fort));
    return Ask(questioner, 16555, PlaceName(FIRST_SEA_FORT + forts[i]), wrong);
}

int AskPostHolder(int questioner, int check) {
    Ids officers;
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        if (!Exists(id)) continue;
        const int post = QuizPerson(id).GetPost();
        // A post outside the table is skipped before its record is read for the rank.
        if (post < 0 || post >= POST_COUNT) continue;
        const int rank = GetPostRecord(post).rank;
        if (rank >= 5 && rank <= 13) officers.push_back(id);
    }
    if (check || officers.size() < 4) return officers.size() >= 4;
    Shuffle(officers);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(officers[0]), 2);
    std::vector<std::string> wrong;
    for (int i = 1; i < 4; ++i) wrong.push_back(Name(officers[i]));
    return Ask(questioner, 16558, Name(officers[0]), wrong);
}

int AskOldest(int questioner, int check) {
    Ids persons;
    int oldest = -1, oldestAge = -1;
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        if (id == questioner || id == Me() || !Exists(id) || QuizPerson(id).GetIntimacy() < 60) continue;
        const int age = QuizPerson(id).GetAge();
        // Someone as old as the oldest so far is not listed, so the final answer has no rival of
        // equal age among the choices. Ages 40, 52, 52, 30 list three persons, one too few for a
        // question.
        if (age == oldestAge) continue;
        persons.push_back(id);
        if (age > oldestAge) {
            oldestAge = age;
            oldest = id;
        }
    }
    if (check || persons.size() < 4) return persons.size() >= 4;
    std::vector<std::string> wrong;
    for (int id : PickThree(persons, oldest)) wrong.push_back(Name(id));
    return Ask(questioner, 16559, Name(oldest), wrong);
}

int AskLargeTown(int questioner, int check) {
    Ids large, small;
    // Scale classes 0 and 1 count as small, higher ones as large. One large town and three small
    // ones are needed.
    for (int t = FIRST_TOWN; t <= 240; ++t) (GetPlaceById(t).GetScaleClass() < 2 ? small : large).push_back(t);
    const int askable = !large.empty() && small.size() >= 3;
    if (check || !askable) return askable;
    std::vector<std::string> wrong;
    for (int t : PickThree(small, -1)) wrong.push_back(PlaceName(t));
    return Ask(questioner, 16560, PlaceName(Pick(large)), wrong);
}

// The officers who might pass for the answer of the pair: of the subject's
// home province, of another first parent, younger by 1..14 years.
Ids RelationDecoys(int questioner, int subject) {
    Ids decoys;
    const int province = GetPlaceById(QuizPerson(subject).GetHomePlaceId()).GetProvince();
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        if (id == Me() || id == questioner || !Exists(id)) continue;
        const int home = QuizPerson(id).GetHomePlaceId();
        if (!bIsValidPlaceId(home) || GetPlaceById(home).GetProvince() != province) continue;
        if (FirstParent(id) == FirstParent(subject)) continue;
        // With a subject of 40, an officer of 30 is 10 years younger and is kept, while officers
        // of 40 or 25 give 0 and 15 and are dropped.
        const int younger = QuizPerson(subject).GetAge() - QuizPerson(id).GetAge();
        if (younger >= 1 && younger <= 14) decoys.push_back(id);
    }
    return decoys;
}

Ids EligiblePairs(int questioner) {
    Ids pairs;
    for (int i = 0; i < QUIZ_PAIR_COUNT; ++i) {
        const QuizPairRecord& pair = GetQuizPairRecord(i);
        const int a = pair.person, b = pair.answer;
        // Pairs that involve either party to the talk are skipped, and both members must exist at
        // present.
        if (a == Me() || b == Me() || a == questioner || b == questioner) continue;
        if (Exists(a) && Exists(b)) pairs.push_back(i);
    }
    return pairs;
}

int AskRelation(int questioner, int check) {
    const Ids pairs = EligiblePairs(questioner);
    if (pairs.empty()) return 0;
    // The pair is drawn in the check and again when asking. The decoys are therefore counted again
    // below, and a pair with fewer than three ends the call with 0 and no question.
    g_QuizPair = pairs[DailyRand(static_cast<int>(pairs.size()))];
    const QuizPairRecord& pair = GetQuizPairRecord(g_QuizPair);
    const Ids decoys = RelationDecoys(questioner, pair.person);
    if (check || decoys.size() < 3) return decoys.size() >= 3;
    g_MessageText.SetPersonArg(pair.person, 2);
    std::vector<std::string> wrong;
    for (int id : PickThree(decoys, pair.answer)) wrong.push_back(Name(id));
    return Ask(questioner, 16561, Name(pair.answer), wrong);
}

}  // namespace

// RunQuiz calls every slot, so the count must match the entries: a slot left over would hold a
// null pointer. A new generator must ask nothing and change no message argument when check is set.
const QuizQuestion g_QuizQuestions[QUIZ_QUESTION_COUNT] = {
    AskForceRank,        AskCastleHolder,   AskScenicSite, AskPreference, AskCastleTerrain, AskTownTerrain,
    AskCastleCommandery, AskTownCommandery, AskGoodsTown,  AskHome,       AskHead,          AskMountainFortArt,
    AskSeaFortTactic,    AskPostHolder,     AskOldest,     AskLargeTown,  AskRelation,
};

// Fills order with the answer number shown in each row and returns the row of answer 0, the right
// one. From 0 1 2 3, swapping rows 0 and 2 gives 2 1 0 3 and returns 2 if nothing else moves.
int ShuffleQuizAnswers(int order[4]) {
    for (int i = 0; i < 4; ++i) order[i] = i;
    int correct = 0;
    for (int pass = 0; pass < 5; ++pass)
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 4; ++j) {
                if (!Chance(40)) continue;
                std::swap(order[i], order[j]);
                // The tracked row must follow each swap. The else matters: without it the second
                // test would undo the first. When i equals j, nothing changes.
                if (correct == i) correct = j;
                else if (correct == j) correct = i;
            }
    return correct;
}

int AskQuizQuestion(const std::string& correct, const std::string& wrong1, const std::string& wrong2, int questioner,
                    MessageId question, const std::string& wrong3) {
    const std::string answers[4] = {correct, wrong1, wrong2, wrong3};
    int order[4];
    const int right = ShuffleQuizAnswers(order);
    const char* labels[4];
    // The labels point into the local strings, which must stay alive until the menu has been
    // answered.
    for (int i = 0; i < 4; ++i) labels[i] = answers[order[i]].c_str();
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 4, 0x58, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int chosen = InteractionTalk().AskMenu(&menu, questioner, question, Me());
    if (chosen == right) {
        Says(questioner, 16562);
        return 1;
    }
    Says(questioner, 16563);
    // A menu left without a valid choice counts as wrong. It must return before the value is used
    // as an index into order.
    if (chosen < 0 || chosen > 3) return 0;
    const std::string& text = answers[order[chosen]];
    MessageId blunder = 0;
    const int myFaction = QuizPerson(Me()).GetFactionId();
    // A wrong answer that names the protagonist, his faction or the questioner gets an extra line.
    // The comparison is by displayed text, and the first match wins.
    if (text == GetPersonNameById(Me())) blunder = 16564;
    else if (bIsValidFactionId(myFaction) && text == GetFactionName(myFaction)) blunder = 16565;
    else if (text == GetPersonNameById(questioner)) blunder = 16566;
    if (blunder) {
        Says(questioner, blunder);
        CPerson& q = QuizPerson(questioner);
        // The insult costs 30 intimacy but never goes below 1: 50 falls to 20, and 20 falls to 1.
        q.SetIntimacy(std::max(q.GetIntimacy() - 30, 1));
    }
    return 0;
}

int RunQuiz(int questioner) {
    Says(questioner, 16540);
    Ids askable;
    // The check has side effects, such as choosing the goods, so it must run before the question
    // is asked.
    for (int q = 0; q < QUIZ_QUESTION_COUNT; ++q)
        if (g_QuizQuestions[q](questioner, 1)) askable.push_back(q);
    // With nothing to ask, the result is 0, which the caller cannot tell from a wrong answer.
    if (askable.empty()) return 0;
    return g_QuizQuestions[askable[RandAlt(static_cast<int32_t>(askable.size()))]](questioner, 0);
}
