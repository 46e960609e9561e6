// Message files for tests, assembled by the kit's message compiler.
#pragma once

#include "tools/message_writer.h"
#include "ui/message_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace msgtest {

// The plain image of a file holding `texts` (index -> source).
inline std::vector<uint8_t> Image(const std::map<uint32_t, std::string>& texts, uint32_t file) {
    std::map<uint32_t, std::vector<uint8_t>> code;
    for (const auto& [index, source] : texts) {
        std::string error;
        EXPECT_TRUE(kit::CompileMessageText(source, code[index], error)) << source << ": " << error;
    }
    return kit::BuildMessageFileImage(code, file);
}

// A text engine over files made from sources.
class CSourceMessageText : public CMessageText {
public:
    bool Add(uint32_t file, const std::map<uint32_t, std::string>& texts) {
        return bAddMessageFile(static_cast<int32_t>(file), Image(texts, file));
    }
    std::string Text(MessageId id) { return GetText(id); }
};

// The same whose wait command waits for nothing.
class CTestMessageText : public CSourceMessageText {
public:
    void OnWaitCommand() override {
        if (ReadByte() == 'd') waited += EvalExpression(nullptr);
    }
    uint32_t waited = 0;
};

}  // namespace msgtest
