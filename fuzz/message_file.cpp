// Feeds arbitrary bytes to the message-file reader as the stored form of a
// message file numbered 0, then formats every text it holds (and ids past
// them) with the full text engine. Output must stay a NUL-terminated text of
// at most 511 bytes.
#include "ui/message_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The wait command pumps window messages; here it only reads its operand.
class CFuzzMessageText : public CMessageText {
public:
    void OnWaitCommand() override {
        if (ReadByte() == 'd') EvalExpression(nullptr);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CFuzzMessageText* text = new CFuzzMessageText;
    text->FreeMessageFiles();
    std::vector<uint8_t> image(data, data + size);
    DescrambleMessageFile(image.data(), image.size());
    if (!text->bAddMessageFile(0, image)) return 0;
    // A second file, so calls and returns can cross files.
    text->bAddMessageFile(1, image);
    uint32_t count = text->FindFile(0)->count;
    for (uint32_t i = 0; i < count && i < 64; ++i) {
        for (uint32_t file = 0; file < 2; ++file) {
            const char* out = text->GetText(file * 1000 + i);
            if (std::strlen(out) > 511) std::abort();
            text->FormatValue(file * 1000 + i);
        }
    }
    text->GetText(count);
    text->GetText(5000);
    return 0;
}
