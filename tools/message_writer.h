// The message compiler: assembles readable message sources into the byte code
// and file layout the game reads ("TW\QZRMSGnn.QZR"), and gives source back.
//
// A source file holds lines "ID<tab>text" (UTF-8; blank lines and lines that
// start with '#' are skipped). ID is the full message id (file x 1000 +
// index). The text is printed as written, with these escapes:
//   \n  line break        \t tab        \\ \{ \}  the characters themselves
//   {c5}                colour escape 1B 'C' '5'
//   {x 1B 41}           raw bytes
//   {a CODE SUB}        argument token 02 CODE SUB; {a CODE} a bare token.
//                       CODE is 1..132 or 200, or an alias: p0..p9 persons,
//                       f faction, pl place, c country, w waterway, i item,
//                       fc face, g goods, j job, pv province, r region,
//                       n number, s string (each with its slot 0..9), hero
//                       (131), game (132), rel (200). SUB is a number or one
//                       letter ('d' = 100, 'e' = 101, ...).
//   {call ID} {jump ID} {wait E} {set CODE E} {ret E} {skip E}
//   {if E} {elif E} {else} {endif} {open} {close} {end}
//                       statement markers 05 05 n (endif and end are END),
//                       put down as written.
// Expressions E: numbers (written as digits; a leading 0 reads in base 8,
// "%12" is twelve), tokens @CODE or @CODE:SUB (e.g. @p0:d, @rel:113), the
// operators + - * / %, the comparisons != < == > <= >= and && ||.
// Every text ends in END. A file is dense: every index below its highest that
// has no text gets "〔訊息NNNNN〕" naming its id.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kit {

// Compiles one text; false with a reason when it cannot be.
bool CompileMessageText(const std::string& utf8, std::vector<uint8_t>& out, std::string& error);

// Builds the plain (descrambled) image of a file from its texts by index.
std::vector<uint8_t> BuildMessageFileImage(const std::map<uint32_t, std::vector<uint8_t>>& texts, uint32_t fileNumber);
// Scrambles an image the way the files are stored (and the reverse).
void ScrambleMessageImage(std::vector<uint8_t>& image);
void DescrambleMessageImage(std::vector<uint8_t>& image);

// Compiles a whole source into a stored (scrambled) file. The file number is
// that of the ids, which must all belong to one file.
bool CompileMessageSource(const std::string& source, std::vector<uint8_t>& stored, uint32_t& fileNumber,
                          std::string& error);
// Gives the source of a stored file back; false when it is not a sound file.
bool DumpMessageFile(const std::vector<uint8_t>& stored, uint32_t fileNumber, std::string& source);

}  // namespace kit
