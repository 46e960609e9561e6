// The default input size of a target whose files are larger than libFuzzer's
// own default (4,096 bytes): a -max_len given on the command line holds, else
// the target's is added before libFuzzer reads its flags.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

inline void UseDefaultMaxLen(int* argc, char*** argv, size_t maxLen) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return;
    static std::string flag;
    static std::vector<char*> args;
    flag = "-max_len=" + std::to_string(maxLen);
    args.assign(*argv, *argv + *argc);
    args.push_back(flag.data());
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
}
