// The save stream: every body byte of a save game goes through it, and it
// keeps the count and the sum of those bytes for the save header.
//
// A save game is a 512-byte header (the summary the slot screen shows) and
// the bodies of the world, the navigator, the event manager and the shell.
#pragma once

#include "engine/file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#pragma pack(push, 1)
struct SaveHeader {
    char signature[16];  // "KESTRALWIN", five blanks, NUL
    uint32_t version;    // 4
    uint32_t fileSize;   // body bytes + 512
    uint32_t byteSum;    // of the body bytes
    uint32_t playSeconds;
    uint16_t protagonist;
    uint16_t faceNumber;
    uint8_t faceParts[144];  // a registered officer's 18 face-part entries
    uint8_t scenario;
    uint8_t faction;
    uint8_t displayClass;
    uint8_t yearIndex;
    uint8_t month;
    uint8_t day;
    char familyName[12];
    char givenName[12];
    char factionName[12];
    char locationName[16];
    char armyLine[274];
};
#pragma pack(pop)
static_assert(sizeof(SaveHeader) == 512, "a save game's header is 512 bytes");

constexpr uint32_t SAVE_VERSION = 4;
// The signature that opens both a save game and the system file.
extern const char kSaveSignature[16];

// 1 when the first n bytes are equal; 1 for n below 1.
int MemEqual(const void* a, const void* b, int n);
// 1 when the signature matches and, with the flag, the version is 4.
int IsSaveHeaderValid(const SaveHeader& header, int versionFlag);
// Copies at most size - 1 bytes of the text into a header field and ends it
// with a NUL, never cutting a double-byte character in two.
void CopyHeaderText(char* field, size_t size, const char* text);
// The text of a header field as it was read from a file: at most the field's
// size, ending at the first NUL.
std::string HeaderText(const char* field, size_t size);
// The save header's army line: the place army 0 is set against, with "攻略中"
// when it attacks and "守備中" when it holds; empty otherwise.
std::string SaveArmyLine();

class CSaveFile {
public:
    enum Mode : uint32_t { MODE_READ = 0, MODE_WRITE = 1, MODE_HEADER = 2, MODE_CLOSED = 3 };
    static constexpr uint32_t HEADER_SIZE = 512;

    CSaveFile() = default;
    virtual ~CSaveFile() { Close(); }
    CSaveFile(const CSaveFile&) = delete;
    CSaveFile& operator=(const CSaveFile&) = delete;

    // In write mode only: writes n bytes and counts and sums those written.
    // 1 only when all n bytes were written.
    int bWrite(const void* buffer, uint32_t n);
    // In read mode only: reads n bytes and counts and sums those read.
    // 1 only when all n bytes were read.
    int bRead(void* buffer, uint32_t n);

    // Starts a save game in the save folder. The bytes go to a temporary file
    // beside it; the save game itself is replaced only when CloseAfterSave
    // finds every write done, so a cut-off save never spoils the one before.
    // In the save folder, or in the folder given (FOLDER_AS_GIVEN: a path).
    int bCreate(const char* name, uint32_t folder = FOLDER_SAVE);
    // Fills the header's summary (play time to army line) from the running game.
    void WriteSummary();
    // Writes the size and the sum into the header, the header at offset 0,
    // and puts the file in place. 1 only when every byte of the save reached
    // the disc; otherwise the old save game is left as it was.
    int CloseAfterSave();
    // Opens a save game in the save folder (folder flag 1) or the program
    // folder (0) and reads its header; 1 with a right signature and version 4.
    // The whole file is then read and its size and byte sum checked before any
    // body is handed out: a damaged or cut-off file is refused here.
    int bOpenForLoad(const char* name, int saveFolder);
    // Reads only the header; with the flag the version must be 4 too.
    int bOpenHeaderOnly(const char* name, int versionFlag);
    void CloseHeaderOnly() { Close(); }
    void Close();

    const SaveHeader& Header() const { return m_header; }
    SaveHeader& Header() { return m_header; }
    uint32_t nGetByteCount() const { return m_byteCount; }
    uint32_t nGetByteSum() const { return m_byteSum; }
    uint32_t nGetMode() const { return m_mode; }
    // The body bytes of a file opened for load (all of them, read ahead).
    const std::vector<uint8_t>& Body() const { return m_body; }

protected:
    // Moves bytes to or from the medium under the stream; answers the count moved.
    virtual uint32_t nPut(const void* buffer, uint32_t n);
    virtual uint32_t nGet(void* buffer, uint32_t n);

    void StartCounting(uint32_t mode) {
        m_byteCount = 0;
        m_byteSum = 0;
        m_mode = mode;
    }

    uint32_t m_byteCount = 0;
    uint32_t m_byteSum = 0;
    uint32_t m_mode = MODE_CLOSED;
    SaveHeader m_header{};

private:
    CFile m_file;
    std::vector<uint8_t> m_body;  // read ahead on load
    size_t m_cursor = 0;
};

// Checks a whole save game image: signature, version 4, the size field equal
// to the length, the sum of bytes 512 on equal to the sum field. 1 when sound.
int bIsSaveImageSound(const uint8_t* bytes, size_t length);

// A save stream over a buffer in memory: the world's body is staged through it
// before it is checked, and tests and tools read what was written.
class CSaveMemoryStream : public CSaveFile {
public:
    void OpenForWrite() {
        m_bytes.clear();
        m_memCursor = 0;
        StartCounting(MODE_WRITE);
    }
    void OpenForRead(std::vector<uint8_t> bytes) {
        m_bytes = std::move(bytes);
        m_memCursor = 0;
        StartCounting(MODE_READ);
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

protected:
    uint32_t nPut(const void* buffer, uint32_t n) override;
    uint32_t nGet(void* buffer, uint32_t n) override;

private:
    std::vector<uint8_t> m_bytes;
    size_t m_memCursor = 0;
};
