// Property lists come from outside (settings files, playlists): any bytes must
// read as a value or a refusal, and whatever reads as a value must survive
// being written and read again.

#include "platform/foundation/PropertyList.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool HoldsNaN(const fnd::Value& v)
{
    if (auto r = v.asReal()) return std::isnan(*r);
    if (auto a = v.asArray())
        for (const auto& item : *a)
            if (HoldsNaN(item)) return true;
    if (auto d = v.asDictionary())
        for (const auto& [key, item] : *d)
            if (HoldsNaN(item)) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view xml(reinterpret_cast<const char*>(data), size);
    fnd::PropertyListError error;
    auto value = fnd::ReadPropertyList(xml, &error);
    if (!value) return 0;
    auto again = fnd::ReadPropertyList(fnd::WritePropertyList(*value), &error);
    if (!again) std::abort();
    if (!HoldsNaN(*value) && !(*again == *value)) std::abort();
    return 0;
}
