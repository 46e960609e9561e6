/*
 * Reads the world's CSV tables into a WorldSources and stops at the first row that breaks a rule.
 * Text passes from the line loops through SplitCsv to a row callback, which turns cells into
 * numbers; a NotANumber thrown there is caught by the reader and reported with file and line, just
 * like a refusal by the callback itself. ReadWorldSources runs its tables in a fixed order, checks
 * the totals and then calls RaiseRealms on the filled result. The two face functions at the end
 * are independent of the readers.
 */
#include "tools/world_sources.h"

#include "tools/kit.h"
#include "tools/realm_sources.h"
#include "world/ids.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace kit {

// Splits at every comma; quotes have no special meaning, so a cell cannot contain a comma. An
// empty line gives no cells at all.
std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    // getline reports no cell after a final comma, so "a,b," would give two cells; this adds the
    // empty third that the column checks count on.
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

namespace {

// The data rows of a CSV source with the lines they stand on.
bool ReadNumberedCsvRows(const std::string& path, size_t columns, bool namesFirst,
                         std::vector<std::pair<int, std::vector<std::string>>>& rows, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "no " + path;
        return false;
    }
    std::string line;
    bool header = namesFirst;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Counted before anything is skipped, so that the number in a message is the line's real
        // place in the file, comments and blank lines included.
        ++lineNo;
        // A file with CRLF line ends would otherwise keep the carriage return in its last cell,
        // and its blank lines would not look empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> cells = SplitCsv(line);
        // Extra cells are accepted here, while ReadTable wants exactly as many as its header has.
        if (cells.size() < columns) {
            error = path + " line " + std::to_string(lineNo) + ": " + std::to_string(columns) + " columns expected";
            return false;
        }
        rows.emplace_back(lineNo, std::move(cells));
    }
    return true;
}

// "PATH line N: WHY", the message of a row that did not read.
std::string LineError(const std::string& path, int line, const std::string& why) {
    std::string message = path;
    message += " line ";
    message += std::to_string(line);
    message += ": ";
    message += why;
    return message;
}

}  // namespace

// Rows are appended to what `rows` already holds, and only once the whole file has been read, so a
// failure leaves `rows` as it was.
bool ReadCsvRows(const std::string& path, size_t columns, bool namesFirst, std::vector<std::vector<std::string>>& rows,
                 std::string& error) {
    std::vector<std::pair<int, std::vector<std::string>>> numbered;
    if (!ReadNumberedCsvRows(path, columns, namesFirst, numbered, error)) return false;
    for (auto& numberedRow : numbered) rows.push_back(std::move(numberedRow.second));
    return true;
}

// The file is read and its column counts checked before the first row is handed over: a short line
// near the end refuses the file without `row` ever being called. A refusal by `row` itself comes
// after the earlier rows were already accepted.
bool ReadCsvRows(const std::string& path, size_t columns, bool namesFirst, const CsvRowReader& row,
                 std::string& error) {
    std::vector<std::pair<int, std::vector<std::string>>> numbered;
    if (!ReadNumberedCsvRows(path, columns, namesFirst, numbered, error)) return false;
    for (const auto& [line, cells] : numbered) {
        std::string why;
        bool ok = false;
        try {
            ok = row(cells, why);
        } catch (const NotANumber& e) {
            why = e.what();
        }
        if (!ok) {
            error = LineError(path, line, why);
            return false;
        }
    }
    return true;
}

// Works line by line, so rows before a faulty one have already reached `row` when this returns
// false; the caller has to discard what it gathered. A file with no data rows succeeds.
bool ReadTable(const std::string& path, const TableRowReader& row, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "no " + path;
        return false;
    }
    std::string line;
    std::vector<std::string> names;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells = SplitCsv(line);
        // An empty `names` means that the header is still to come. The first line that is neither
        // blank nor a comment fills it, and as such a line always splits into at least one cell,
        // this happens once.
        if (names.empty()) {
            names = cells;
            continue;
        }
        if (cells.size() != names.size()) {
            error =
                path + " line " + std::to_string(lineNo) + ": " + std::to_string(names.size()) + " columns expected";
            return false;
        }
        // Looks a column up by name, so the order of columns in the file is free; of two columns
        // with the same name the first wins. It refers to this row's `cells`, so `row` must not
        // keep it after returning.
        auto cell = [&](const char* name) -> std::string {
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == name) return cells[i];
            return std::string();
        };
        std::string why;
        bool ok = false;
        try {
            ok = row(cell, why);
        } catch (const NotANumber& e) {
            why = e.what();
        }
        if (!ok) {
            error = LineError(path, lineNo, why);
            return false;
        }
    }
    return true;
}

// Unlike TableNumber, treats an empty cell as an error, for columns that must hold a value.
int CellNumber(const std::string& cell) {
    int value = 0;
    if (!ParseInt(cell, value)) throw NotANumber(cell);
    return value;
}

// The lookup gives an empty text for a column the table does not have, so a misspelt column name
// also reads as -1 and raises no error. A caller that needs the value must reject -1 itself, as
// the range checks in ReadWorldSources do.
int TableNumber(const TableCell& cell, const char* column) {
    const std::string text = cell(column);
    if (text.empty()) return -1;
    int value = 0;
    if (!ParseInt(text, value)) throw NotANumber(column, text);
    return value;
}

namespace {

int Num(const TableCell& cell, const char* column) { return TableNumber(cell, column); }

// The scale classes of a place: scales 0..7, 8..14, 15..22 and 23..30.
int ScaleClassOf(int scale) { return scale <= 7 ? 0 : scale <= 14 ? 1 : scale <= 22 ? 2 : 3; }

// These numbers are compared with what GetPlaceKind gives for an id and stored in
// PlaceSource::kind, so all three must agree.
const std::map<std::string, int> kKinds = {{"castle", 0}, {"town", 1}, {"mountain_fort", 2}, {"sea_fort", 3}};

}  // namespace

// Starts from an empty result; after a failure `out` may hold the rows read so far and must not be
// used. Each later table is read only if `ok` still holds, so `error` keeps the reason of the
// first failure.
bool ReadWorldSources(const std::string& dir, WorldSources& out, std::string& error) {
    out = WorldSources();
    bool ok = ReadTable(
        dir + "/places.csv",
        [&](auto cell, std::string& why) {
            PlaceSource p;
            p.id = Num(cell, "id");
            auto kind = kKinds.find(cell("kind"));
            // The id must equal the number of places already stored, which makes the id the index
            // into `out.places` and rules out gaps and duplicates. The kind is tested against the
            // one the id implies.
            if (p.id != static_cast<int>(out.places.size()) || kind == kKinds.end() ||
                GetPlaceKind(p.id) != kind->second) {
                why = "places must come in id order with their kind";
                return false;
            }
            p.kind = kind->second;
            p.name = cell("name");
            p.country = Num(cell, "country");
            p.x = Num(cell, "x");
            p.y = Num(cell, "y");
            p.foothold = Num(cell, "foothold");
            p.scale = Num(cell, "scale");
            p.waterway = Num(cell, "waterway");
            // An empty x, y, foothold or scale has become -1 and is refused here, so these columns
            // are required for every kind of place.
            if (!bIsValidCountryId(p.country) || p.x < 0 || p.x >= 440 || p.y < 0 || p.y >= 280 || p.foothold < 0 ||
                p.foothold > 3 || p.scale < 0 || p.scale > 30) {
                why = "commandery, position, foothold or scale out of range";
                return false;
            }
            // From here on -1 is allowed and means that the place does not keep the value.
            p.holder = Num(cell, "holder");
            p.soldiers = Num(cell, "soldiers");
            p.provisions = Num(cell, "provisions");
            p.warFunds = Num(cell, "war_funds");
            p.morale = Num(cell, "morale");
            p.training = Num(cell, "training");
            p.defence = Num(cell, "defence");
            p.farming = Num(cell, "farming");
            p.yieldFactor = Num(cell, "yield_factor");
            p.population = Num(cell, "population");
            p.mining = Num(cell, "mining");
            p.mineMax = Num(cell, "mine_max");
            p.control = Num(cell, "control");
            p.picture = Num(cell, "picture");
            p.investment = Num(cell, "investment");
            p.region = Num(cell, "region");
            p.ricePrice = Num(cell, "rice_price");
            p.riceStock = Num(cell, "rice_stock");
            p.horsePrice = Num(cell, "horse_price");
            p.largeShips = Num(cell, "large_ships");
            p.ironclads = Num(cell, "ironclads");
            p.horseStock = Num(cell, "horse_stock");
            // A castle's fields yield at most their base yield: (scale class
            // + 1) x yield factor x 10; farming grows up to it and no further.
            if (p.kind == 0 && p.farming > (ScaleClassOf(p.scale) + 1) * p.yieldFactor * 10) {
                why = "a castle's farming starts above its base yield";
                return false;
            }
            out.places.push_back(p);
            return true;
        },
        error);
    ok = ok && ReadTable(
                   dir + "/countries.csv",
                   [&](auto cell, std::string& why) {
                       CountrySource c;
                       c.id = Num(cell, "id");
                       c.name = cell("name");
                       c.seat = Num(cell, "seat");
                       c.province = Num(cell, "province");
                       c.quality = Num(cell, "quality");
                       if (c.id != static_cast<int>(out.countries.size()) || c.province < 0 || c.province > 9) {
                           why = "commanderies must come in id order with a province 0..9";
                           return false;
                       }
                       out.countries.push_back(c);
                       return true;
                   },
                   error);
    ok = ok && ReadTable(
                   dir + "/routes.csv",
                   [&](auto cell, std::string& why) {
                       RouteSource r{Num(cell, "id"), Num(cell, "a"), Num(cell, "b"), Num(cell, "sea")};
                       // Ids are the index here too. The ends are checked as place ids, and a
                       // route from a place to itself is refused.
                       if (r.id != static_cast<int>(out.routes.size()) || !bIsValidPlaceId(r.a) ||
                           !bIsValidPlaceId(r.b) || r.a == r.b) {
                           why = "routes must come in id order between two places";
                           return false;
                       }
                       out.routes.push_back(r);
                       return true;
                   },
                   error);
    ok = ok && ReadTable(
                   dir + "/place_names.csv",
                   [&](auto cell, std::string& why) {
                       SpareNameSource s{Num(cell, "name_id"), Num(cell, "kind"), cell("name")};
                       // Spare names begin right after the last place id, so a name id below
                       // PLACE_COUNT would collide with a place's own.
                       if (s.nameId < PLACE_COUNT || s.nameId >= 307 || s.kind < 0 || s.kind > 5) {
                           why = "spare names take ids 274..306 and kinds 0..5";
                           return false;
                       }
                       out.spareNames.push_back(s);
                       return true;
                   },
                   error);
    ok = ok && ReadTable(
                   dir + "/factions.csv",
                   [&](auto cell, std::string& why) {
                       ForceSource f{Num(cell, "id"),     Num(cell, "lord"),         Num(cell, "lord_type"),
                                     Num(cell, "policy"), Num(cell, "grand_policy"), Num(cell, "strategy"),
                                     Num(cell, "emblem")};
                       if (!bIsForceIdInRange(f.id)) {
                           why = "a force id is 0..69";
                           return false;
                       }
                       out.forces.push_back(f);
                       return true;
                   },
                   error);
    ok = ok &&
         ReadTable(
             dir + "/relations.csv",
             [&](auto cell, std::string& why) {
                 // Any word other than "friendship" in the `what` column makes the row a status.
                 RelationSource r{cell("what") == "friendship", Num(cell, "a"), Num(cell, "b"), Num(cell, "value")};
                 if (!bIsValidFactionId(r.a) || !bIsValidFactionId(r.b)) {
                     why = "relations name factions 0..119";
                     return false;
                 }
                 out.relations.push_back(r);
                 return true;
             },
             error);
    if (!ok) return false;
    // Ids in order from 0 do not show that a table was cut short; together with these totals they
    // prove that every id is present.
    if (out.places.size() != PLACE_COUNT || out.countries.size() != COUNTRY_COUNT ||
        out.routes.size() != MAP_ROUTE_COUNT) {
        error = "the world needs 274 places, 66 commanderies and 489 routes";
        return false;
    }
    // Comes last because it works on the tables read above; its answer and its `error` become
    // those of the whole read.
    return RaiseRealms(dir, out, error);
}

// Each entry of the table covers three consecutive faces, the first being age 1: face 154 lies in
// 153..155 and gives portrait 113 with age 2. Any other face returns itself, and `age` is set in
// both cases.
int AgedFacePortrait(int face, int& age) {
    static constexpr struct { int first, portrait; } kAged[] = {{150, 120}, {153, 113}};
    for (const auto& a : kAged)
        if (face >= a.first && face < a.first + 3) {
            age = face - a.first + 1;
            return a.portrait;
        }
    age = 0;
    return face;
}

// Judges an aged face by the portrait it is drawn from, so the list names base portraits only: 151
// is looked up as 120 and is no woman's face. The age is not needed here.
bool IsWomansFace(int face) {
    int age = 0;
    face = AgedFacePortrait(face, age);
    return face == 114 || (face >= 130 && face <= 149) || face == 207 || (face >= 300 && face <= 309) || face == 311;
}

}  // namespace kit
