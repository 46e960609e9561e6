/*
 * Converts a UTF-8 literal to Big5 through the platform layer once, then answers further calls for
 * the same literal from a cache.
 */
#include "engine/big5.h"

#include "platform/platform.h"

#include <unordered_map>

const std::string& Big5(std::string_view utf8Literal) {
    // Keyed by the literal's address and length: each literal converts once.
    struct Key {
        const char* p;
        size_t n;
        bool operator==(const Key& o) const { return p == o.p && n == o.n; }
    };
    struct Hash {
        size_t operator()(const Key& k) const { return std::hash<const void*>()(k.p) ^ k.n; }
    };
    // References to the map's elements survive rehashing, so a returned string stays valid as
    // entries are added.
    static std::unordered_map<Key, std::string, Hash> cache;
    Key key{utf8Literal.data(), utf8Literal.size()};
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, plat::Utf8ToBig5(std::string(utf8Literal))).first;
    return it->second;
}
