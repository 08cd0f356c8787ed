#include "util/FileNameValidation.h"

namespace {

void ReplaceAll(std::string& s, char what, std::string_view with)
{
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, 1, with);
}

} // namespace

void MyValidateFilenameWithReplacementString(std::string& name, std::string_view replacement)
{
    ReplaceAll(name, ':', replacement);
    ReplaceAll(name, '/', replacement);
    if (!name.empty() && name.front() == '.') name.replace(0, 1, replacement);
}
