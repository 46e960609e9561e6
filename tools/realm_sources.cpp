/*
 * Turns each row of realms.csv into officers with ids, names, traits and a profile, and seats them
 * in the castles nobody holds. RaiseRealms first loads the word pools and the persons already
 * known, then checks every realm row, and after that lets one RealmRaiser work through the realms
 * in file order. For each realm the raiser gathers the free castles, seats a lord if the force is
 * new, then adds castellans and retainers. The ids and names it hands out go back into the shared
 * known persons, so later realms avoid them. Nothing is random: traits derive from the person id,
 * so the same sources give the same people.
 */
#include "tools/realm_sources.h"

#include "world/ids.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace kit {
namespace {

int RealmNum(const TableCell& cell, const char* column) { return TableNumber(cell, column); }

// A well-mixed number of a person and a purpose, so that every draw of the
// same person is stable and the draws of neighbours differ.
uint32_t RealmDraw(int id, uint32_t purpose) {
    // The products wrap at 32 bits, which is well defined for unsigned numbers. Changing a
    // constant or a shift here redraws every raised person.
    uint32_t x = static_cast<uint32_t>(id) * 2654435761u ^ purpose * 40503u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return x;
}

// Both ends are included: 4 and 5 give a span of 2, so the result is 4 or 5. `high` must not be
// below `low`; one below it would make the divisor zero.
int RealmBetween(int id, uint32_t purpose, int low, int high) {
    return low + static_cast<int>(RealmDraw(id, purpose) % static_cast<uint32_t>(high - low + 1));
}

struct RealmWord {
    std::string text, reading;
};

// A word's place in its list matters, because draws pick by index modulo the list's size. Adding,
// removing or reordering words of a kind can change the persons raised from it.
struct RealmWords {
    std::vector<RealmWord> families, men, women;
    std::vector<std::string> origins, virtues, castellanDuties, retainerDuties, lordDuties;
};

// The list must not be empty, or the modulo divides by zero; ReadRealmWords refuses word files
// that would leave one so. The reference points into the list.
const std::string& RealmPick(const std::vector<std::string>& list, int id, uint32_t purpose) {
    return list[RealmDraw(id, purpose) % list.size()];
}

// `pattern` with each "%s" replaced by the next of `args`.
std::string RealmFill(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0;
    for (size_t at = 0; at < pattern.size(); ++at) {
        // At the last character the comparison sees one character, so a lone trailing '%' is
        // copied as it is. A "%s" beyond the last argument also stays in the text.
        if (pattern.compare(at, 2, "%s") == 0 && next < args.size()) {
            out += args[next++];
            // Together with the loop's own step this passes both characters of "%s".
            ++at;
        } else {
            out += pattern[at];
        }
    }
    return out;
}

bool ReadRealmWords(const std::string& dir, RealmWords& words, std::string& error) {
    const bool ok = ReadTable(
        dir + "/realm_names.csv",
        [&](const TableCell& cell, std::string& why) {
            const std::string kind = cell("kind"), text = cell("text");
            const RealmWord word{text, cell("reading")};
            if (kind == "family") words.families.push_back(word);
            else if (kind == "given_m") words.men.push_back(word);
            else if (kind == "given_f") words.women.push_back(word);
            else if (kind == "origin") words.origins.push_back(text);
            else if (kind == "virtue") words.virtues.push_back(text);
            else if (kind == "castellan") words.castellanDuties.push_back(text);
            else if (kind == "retainer") words.retainerDuties.push_back(text);
            else if (kind == "lord") words.lordDuties.push_back(text);
            else {
                why = "unknown kind '" + kind + "'";
                return false;
            }
            return true;
        },
        error);
    if (!ok) return false;
    // The later draws index these lists without checking. Two virtues are needed because the
    // second is drawn modulo the list's size less one, which would be zero with a single virtue.
    if (words.families.empty() || words.men.empty() || words.women.empty() || words.origins.empty() ||
        words.virtues.size() < 2 || words.castellanDuties.empty() || words.retainerDuties.empty() ||
        words.lordDuties.empty()) {
        error = "realm_names.csv: every kind of word is needed (two virtues at least)";
        return false;
    }
    return true;
}

// The persons the other sources already hold: their ids, full names,
// families and factions.
struct RealmKnownPersons {
    std::set<int> ids;
    std::set<std::string> names;
    std::map<int, std::string> family;
    std::map<int, int> faction;
};

bool ReadRealmKnownPersons(const std::string& dir, RealmKnownPersons& known, std::string& error) {
    for (const char* file : {"persons.csv", "persons_guide.csv"}) {
        const bool ok = ReadCsvRows(
            dir + "/" + file, 12, true,
            [&](const std::vector<std::string>& c, std::string&) {
                const int id = CellNumber(c[0]);
                known.ids.insert(id);
                // Family and given name are joined without a separator; Name must build its key
                // the same way for the lookup to match.
                known.names.insert(c[1] + c[2]);
                known.family[id] = c[1];
                known.faction[id] = c[11].empty() ? FACTION_NONE : CellNumber(c[11]);
                return true;
            },
            error);
        if (!ok) return false;
    }
    return true;
}

// A negative `lord` marks a new force, whose lord is raised from `family`, `given`, `woman` and
// `source`. With an existing lord those four keep their defaults.
struct Realm {
    int force = 0, lord = -1;
    RealmWord family, given;
    bool woman = false;
    ForceSource source;
    std::vector<int> countries;
    int firstPerson = 0, retainers = 0;
};

// Who a raised person is: his realm, his part in it and the castle he holds.
enum class RealmRole { Lord, Castellan, Retainer };

// Serves all realms in turn and changes the sources and known persons it refers to, so both, and
// the words, must outlive it.
class RealmRaiser {
public:
    RealmRaiser(WorldSources& sources, const RealmWords& words, RealmKnownPersons& known)
        : m_sources(sources), m_words(words), m_known(known) {}

    // Raises one realm: castles, then lord, castellans and retainers, which is also the order in
    // which ids are taken. When it returns false, whatever was added before the failure stays in
    // the sources.
    bool Raise(const Realm& realm, std::string& error) {
        // Realms may start at overlapping ids, since Take passes over those already in use.
        m_next = realm.firstPerson;
        std::vector<int> castles;
        for (const PlaceSource& p : m_sources.places)
            if (p.kind == 0 && (p.holder < 0 || p.holder == PERSON_NONE) &&
                std::find(realm.countries.begin(), realm.countries.end(), p.country) != realm.countries.end())
                castles.push_back(p.id);
        std::string house = realm.family.text;
        int seat = -1;
        if (realm.lord < 0) {
            // The first commandery listed decides the seat of a new force, so the order in the
            // `countries` cell matters.
            seat = m_sources.countries[static_cast<size_t>(realm.countries.front())].seat;
            if (std::find(castles.begin(), castles.end(), seat) == castles.end()) {
                error = "realms.csv: the seat of force " + std::to_string(realm.force) + " is held already";
                return false;
            }
            // The lord holds the seat himself; left in the list, it would get a castellan who
            // replaces him as holder.
            castles.erase(std::find(castles.begin(), castles.end(), seat));
            // A copy, because the realm is constant and the lord's id is known only once Take has
            // drawn it.
            ForceSource force = realm.source;
            if (!Take(force.lord, realm, error)) return false;
            m_sources.forces.push_back(force);
            Add(force.lord, realm, RealmRole::Lord, seat, house);
            m_sources.places[static_cast<size_t>(seat)].holder = force.lord;
        } else {
            house = m_known.family[realm.lord];
            seat = HomeOf(realm.lord);
        }
        for (size_t k = 0; k < castles.size(); ++k) {
            int id = 0;
            if (!Take(id, realm, error)) return false;
            // The first castellan is marked as kin, which gives him the lord's family name when
            // the force is new.
            Add(id, realm, RealmRole::Castellan, castles[k], house, k == 0);
            m_sources.places[static_cast<size_t>(castles[k])].holder = id;
        }
        // Retainers live at the seat but hold no castle, so no place's holder changes here.
        for (int k = 0; k < realm.retainers; ++k) {
            int id = 0;
            if (!Take(id, realm, error)) return false;
            Add(id, realm, RealmRole::Retainer, seat, house);
        }
        return true;
    }

private:
    // The castle a lord of factions.csv sits in: the first he holds.
    int HomeOf(int lord) const {
        for (const PlaceSource& p : m_sources.places)
            if (p.kind == 0 && p.holder == lord) return p.id;
        return 0;
    }

    // Gives the first free id from `m_next` on: if 500 and 501 are known, a start at 500 yields
    // 502 and the next search begins at 503. Ids stay below HISTORICAL_PERSON_COUNT.
    bool Take(int& id, const Realm& realm, std::string& error) {
        while (m_next < HISTORICAL_PERSON_COUNT && m_known.ids.count(m_next)) ++m_next;
        if (m_next >= HISTORICAL_PERSON_COUNT) {
            error = "realms.csv: force " + std::to_string(realm.force) + " runs out of person ids";
            return false;
        }
        id = m_next++;
        m_known.ids.insert(id);
        return true;
    }

    // A name of the pools that nobody bears yet: the house's family for the
    // lord and his first castellan (his kin), a drawn one for the others.
    void Name(int id, const Realm& realm, RealmRole part, bool kin, bool woman, RealmWord& family, RealmWord& given) {
        // The lord's name comes from realms.csv and is kept even if someone bears it already;
        // recording it keeps the drawn names away from it.
        if (part == RealmRole::Lord) {
            family = realm.family;
            given = realm.given;
            m_known.names.insert(family.text + given.text);
            return;
        }
        // Under an existing lord `realm.family` is empty, so his first castellan draws a family
        // like the others.
        family = kin && realm.lord < 0 ? realm.family : m_words.families[RealmDraw(id, 1) % m_words.families.size()];
        const std::vector<RealmWord>& pool = woman ? m_words.women : m_words.men;
        size_t at = RealmDraw(id, 2) % pool.size();
        // Steps on from the drawn name, wrapping at the end: in a pool of 3 starting at 2 it tries
        // 2, 0, 1. If the family has used up every name, the search ends back at the first draw
        // and that name is repeated.
        for (size_t tries = 0; tries < pool.size() && m_known.names.count(family.text + pool[at].text); ++tries)
            at = (at + 1) % pool.size();
        given = pool[at];
        m_known.names.insert(family.text + given.text);
    }

    // Builds the person's row and profile. Each trait draws with its own purpose number (1 to 14,
    // and 20 to 24 for the five abilities); a new trait should take an unused one, or it will move
    // in step with an existing trait.
    void Add(int id, const Realm& realm, RealmRole part, int home, const std::string& house, bool kin = false) {
        // About one in nine of the castellans and retainers is a woman; a lord's sex comes from
        // realms.csv.
        const bool woman = part == RealmRole::Lord ? realm.woman : RealmDraw(id, 3) % 9 == 0;
        RealmWord family, given;
        Name(id, realm, part, kin, woman, family, given);
        const PlaceSource& place = m_sources.places[static_cast<size_t>(home)];
        // True when the home is the seat of its commandery. It raises a castellan to class 6 and
        // his fame from 8..30 to 16..38.
        const bool seatHolder = m_sources.countries[static_cast<size_t>(place.country)].seat == home;
        int cls = 0, low = 0, high = 0, fame = 0, loyalty = 0;
        switch (part) {
        case RealmRole::Lord: cls = 8, low = 55, high = 92, fame = RealmBetween(id, 4, 30, 60), loyalty = 100; break;
        case RealmRole::Castellan:
            cls = seatHolder ? 6 : RealmBetween(id, 5, 4, 5), low = 38, high = 82;
            fame = RealmBetween(id, 4, 8, 30) + (seatHolder ? 8 : 0), loyalty = RealmBetween(id, 6, 60, 100);
            break;
        case RealmRole::Retainer:
            cls = RealmBetween(id, 5, 2, 3), low = 30, high = 72;
            fame = RealmBetween(id, 4, 4, 18), loyalty = RealmBetween(id, 6, 55, 95);
            break;
        }
        // The women take some of the women's faces; the men any of 1..99.
        const int face = woman ? RealmBetween(id, 7, 130, 134) : RealmBetween(id, 7, 1, 99);
        const int born = part == RealmRole::Lord ? RealmBetween(id, 8, 100, 111) : RealmBetween(id, 8, 100, 118);
        const int faction = realm.force;
        // The cells are read by position, and id, family, given name and faction stand at 0, 1, 2
        // and 11 as in persons.csv. Keep the order, and push an empty cell where a value does not
        // apply.
        std::vector<std::string> row = {std::to_string(id),
                                        family.text,
                                        given.text,
                                        family.reading,
                                        given.reading,
                                        std::to_string(cls),
                                        woman ? "f" : "m",
                                        std::to_string(face),
                                        std::to_string(born),
                                        "0",
                                        std::to_string(RealmBetween(id, 9, 70, 95)),
                                        std::to_string(faction),
                                        std::to_string(home)};
        for (uint32_t a = 0; a < 5; ++a) row.push_back(std::to_string(RealmBetween(id, 20 + a, low, high)));
        row.push_back(std::to_string(fame));
        row.push_back(std::to_string(loyalty));
        // Two numbers in 0..60 derived from the id: person 100 gets "39 56".
        row.push_back(std::to_string(id % 61) + " " + std::to_string(id * 3 % 61));  // tactics
        row.emplace_back();                                                          // arts
        row.push_back(part == RealmRole::Lord ? std::to_string(RealmBetween(id, 10, 50, 90)) : "");
        m_known.family[id] = family.text;
        m_known.faction[id] = faction;

        const std::string& origin = RealmPick(m_words.origins, id, 11);
        const size_t first = RealmDraw(id, 12) % m_words.virtues.size();
        // The offset runs from 1 to size - 1, so the second virtue never equals the first. With 5
        // virtues, a first of 3 and a remainder of 2, it is (3 + 1 + 2) % 5 = 1.
        const size_t second = (first + 1 + RealmDraw(id, 13) % (m_words.virtues.size() - 1)) % m_words.virtues.size();
        std::string duty;
        if (part == RealmRole::Lord)
            duty = RealmFill(RealmPick(m_words.lordDuties, id, 14),
                             {m_sources.countries[static_cast<size_t>(place.country)].name});
        else if (part == RealmRole::Castellan)
            duty = RealmFill(RealmPick(m_words.castellanDuties, id, 14), {house, place.name});
        else duty = RealmFill(RealmPick(m_words.retainerDuties, id, 14), {house});
        // The doubled backslash writes a backslash and an 'n', not a line break, so the profile
        // stays on one line.
        const std::string profile = origin + "人　生於亂世\\n" + family.text + given.text + "，" + origin + "人。" +
                                    m_words.virtues[first] + m_words.virtues[second] + duty;
        m_sources.raised.push_back({row, profile});
    }

    WorldSources& m_sources;
    const RealmWords& m_words;
    RealmKnownPersons& m_known;
    int m_next = 0;
};

// Reads numbers separated by blanks. An empty cell gives an empty list, which RaiseRealms refuses
// for the commanderies.
std::vector<int> RealmNumbers(const std::string& cell) {
    std::vector<int> out;
    std::istringstream in(cell);
    std::string word;
    while (in >> word) out.push_back(CellNumber(word));
    return out;
}

}  // namespace

bool RaiseRealms(const std::string& dir, WorldSources& sources, std::string& error) {
    if (!std::ifstream(dir + "/realms.csv")) return true;
    RealmWords words;
    RealmKnownPersons known;
    if (!ReadRealmWords(dir, words, error) || !ReadRealmKnownPersons(dir, known, error)) return false;
    // All rows are collected and checked before any is raised, so a bad row leaves the sources
    // untouched.
    std::vector<Realm> realms;
    const bool ok = ReadTable(
        dir + "/realms.csv",
        [&](const TableCell& cell, std::string& why) {
            Realm r;
            r.force = RealmNum(cell, "force");
            r.lord = RealmNum(cell, "lord");
            r.countries = RealmNumbers(cell("countries"));
            r.firstPerson = RealmNum(cell, "first_person");
            r.retainers = std::max(0, RealmNum(cell, "retainers"));
            // Inside this reader the name hides the outer `known` persons. Force and lord must
            // both match one entry.
            const bool known = std::any_of(sources.forces.begin(), sources.forces.end(),
                                           [&](const ForceSource& f) { return f.id == r.force && f.lord == r.lord; });
            // Raise uses the commandery numbers as indexes without checking them again. A first
            // person id that is too high passes here and is reported by Take.
            if (!bIsForceIdInRange(r.force) || r.countries.empty() || r.firstPerson < 0 ||
                std::any_of(r.countries.begin(), r.countries.end(),
                            [](int c) { return c < 0 || c >= static_cast<int>(COUNTRY_COUNT); })) {
                why = "a force 0..69, its commanderies and its first person id";
                return false;
            }
            if (r.lord >= 0 && !known) {
                why = "force " + std::to_string(r.force) + " with lord " + std::to_string(r.lord) +
                      " is not in factions.csv";
                return false;
            }
            if (r.lord < 0) {
                r.family = {cell("family"), cell("family_reading")};
                r.given = {cell("given"), cell("given_reading")};
                r.woman = cell("sex") == "f";
                r.source = {r.force,
                            0,
                            RealmNum(cell, "lord_type"),
                            RealmNum(cell, "policy"),
                            RealmNum(cell, "grand_policy"),
                            RealmNum(cell, "strategy"),
                            RealmNum(cell, "emblem")};
                // New forces reach `sources.forces` only when raised, so the rows read so far must
                // be searched as well. An existing force may have several rows.
                const bool taken =
                    std::any_of(sources.forces.begin(), sources.forces.end(),
                                [&](const ForceSource& f) { return f.id == r.force; }) ||
                    std::any_of(realms.begin(), realms.end(), [&](const Realm& o) { return o.force == r.force; });
                if (taken || r.family.text.empty() || r.given.text.empty()) {
                    why = "a new force needs an id of its own and a lord's name";
                    return false;
                }
            }
            realms.push_back(r);
            return true;
        },
        error);
    if (!ok) return false;
    RealmRaiser raiser(sources, words, known);
    // File order counts: where realms share a commandery, the earlier one fills its free castles.
    for (const Realm& r : realms)
        if (!raiser.Raise(r, error)) return false;
    // Realms may list their first ids in any order. The ids are compared as numbers, since as text
    // "1000" would come before "999".
    std::sort(sources.raised.begin(), sources.raised.end(),
              [](const RaisedPerson& a, const RaisedPerson& b) { return CellNumber(a.row[0]) < CellNumber(b.row[0]); });
    return true;
}

}  // namespace kit
