// The readable sources of the sample world's places, commanderies, routes
// and factions (data/sample/world), read into plain rows for the writers.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kit {

// One line of places.csv; a value that the place's kind does not keep is -1.
struct PlaceSource {
    int id = 0;
    int kind = 0;  // 0 castle, 1 town, 2 mountain fort, 3 sea fort
    std::string name;
    int country = 0, x = 0, y = 0, foothold = 0, scale = 0, waterway = 21;
    int holder = -1, soldiers = -1, provisions = -1, warFunds = -1, morale = -1, training = -1, defence = -1;
    int farming = -1, yieldFactor = -1, population = -1, mining = -1, mineMax = -1, control = -1, picture = -1;
    int investment = -1, region = -1, ricePrice = -1, riceStock = -1, horsePrice = -1, horseStock = -1;
    // Sea forts: the soldiers column counts small ships; large ships and ironclads.
    int largeShips = -1, ironclads = -1;
};

struct CountrySource {
    int id = 0;
    std::string name;
    int seat = 255, province = 0, quality = 0;
};

struct RouteSource {
    int id = 0, a = 0, b = 0, sea = 0;
};

struct SpareNameSource {
    int nameId = 0, kind = 0;
    std::string name;
};

struct ForceSource {
    int id = 0, lord = 0, lordType = 0, policy = 0, grandPolicy = 0, strategy = 0, emblem = 0;
};

struct RelationSource {
    bool friendship = false;  // else a status
    int a = 0, b = 0, value = 0;
};

// A person raised for a realm (realms.csv): his row in the columns of
// persons.csv and the text of his profile.
struct RaisedPerson {
    std::vector<std::string> row;
    std::string profile;
};

struct WorldSources {
    std::vector<PlaceSource> places;       // 274, in id order
    std::vector<CountrySource> countries;  // 66, in id order
    std::vector<RouteSource> routes;       // 489, in id order
    std::vector<SpareNameSource> spareNames;
    std::vector<ForceSource> forces;
    std::vector<RelationSource> relations;
    std::vector<RaisedPerson> raised;  // in id order
};

// Reads places.csv, countries.csv, routes.csv, place_names.csv, factions.csv
// and relations.csv of `dir`, then raises the realms of realms.csv over them
// (RaiseRealms); false with a reason when one is missing or wrong.
bool ReadWorldSources(const std::string& dir, WorldSources& out, std::string& error);

// Reads a table with a header line of column names; each row is handed over
// as a column-name lookup (a missing column reads empty); the row reader
// answers false with a reason to refuse the file. A NotANumber thrown by the
// row reader refuses the file as well.
using TableCell = std::function<std::string(const char*)>;
using TableRowReader = std::function<bool(const TableCell&, std::string&)>;
bool ReadTable(const std::string& path, const TableRowReader& row, std::string& error);

// The data rows of a CSV source, each of at least `columns` cells: comments
// and blank lines skipped, and the first line too when it names the columns.
bool ReadCsvRows(const std::string& path, size_t columns, bool namesFirst, std::vector<std::vector<std::string>>& rows,
                 std::string& error);

// The same rows handed one by one to `row`, which answers false with a reason
// to refuse the file; a NotANumber it throws refuses the file as well. The
// reason names the file and the line.
using CsvRowReader = std::function<bool(const std::vector<std::string>&, std::string&)>;
bool ReadCsvRows(const std::string& path, size_t columns, bool namesFirst, const CsvRowReader& row, std::string& error);

// The sample's portraits drawn as women's faces (114, 130..149, 207, 300..309
// and 311, and the older faces of these): the persons' sources give them to
// women only, and women no other.
bool IsWomansFace(int face);

// The faces the sample draws as a portrait grown older: 150..152 are face 120
// (高長政) one, two and three age stages on, 153..155 face 113 (高長秀). The
// portrait a face is drawn from, with the stages it is aged by in `age` (0
// for a face of its own).
int AgedFacePortrait(int face, int& age);

// A cell or field of a source that should hold a whole number and does not;
// the readers report it with the file and line it stands on.
class NotANumber : public std::runtime_error {
public:
    explicit NotANumber(const std::string& text) : std::runtime_error("'" + text + "' is not a number") {}
    NotANumber(const std::string& column, const std::string& text)
        : std::runtime_error("column " + column + ": '" + text + "' is not a number") {}
};

// A cell read as a whole number (an optional minus sign and digits); throws
// NotANumber when it is anything else, an empty cell included.
int CellNumber(const std::string& cell);

// A table cell read as a whole number, -1 when it is empty; throws NotANumber
// (naming the column) when it is anything else.
int TableNumber(const TableCell& cell, const char* column);

// Comma-separated cells of a line (an empty last cell is kept).
std::vector<std::string> SplitCsv(const std::string& line);

}  // namespace kit
