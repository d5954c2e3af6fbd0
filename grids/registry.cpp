/*
 * Loads the embedded grid definitions into the shared grid library and collects the messages of
 * those it refuses. A refusal does not stop the loop. Each run starts with an empty error list, so
 * the reference handed out by registrationErrors shows the latest run only.
 */
#include "grids/grids.h"

#include <cstddef>

#include "host/griddef.h"

namespace grids::detail {
struct Embedded {
    const char* name;
    const char* path;
    const unsigned char* data;
    std::size_t size;
};
extern const Embedded kEmbedded[];
extern const std::size_t kEmbeddedCount;
}  // namespace grids::detail

namespace grids {

namespace {
std::vector<std::string>& errors() {
    static std::vector<std::string> e;
    return e;
}
}  // namespace

void registerAll() {
    errors().clear();
    for (std::size_t i = 0; i < detail::kEmbeddedCount; ++i) {
        const auto& e = detail::kEmbedded[i];
        // The length is given explicitly, so the data needs no terminating zero.
        std::string text(reinterpret_cast<const char*>(e.data), e.size);
        std::string err;
        if (!host::GridLibrary::instance().add(e.name, text, &err)) errors().push_back(err);
    }
}

const std::vector<std::string>& registrationErrors() { return errors(); }

std::vector<std::string> embeddedNames() {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < detail::kEmbeddedCount; ++i) out.emplace_back(detail::kEmbedded[i].name);
    return out;
}

}  // namespace grids
