/*
 * Walks the format once from left to right, replacing in place.
 */
#include "util/TextFormat.h"

std::string FillPlaceholders(std::string format, std::initializer_list<std::string> args)
{
    auto arg = args.begin();
    for (size_t at = 0; (at = format.find('%', at)) != std::string::npos;) {
        const char next = at + 1 < format.size() ? format[at + 1] : '\0';
        if ((next == 'd' || next == '@') && arg != args.end()) {
            format.replace(at, 2, *arg);
            // Steps over the inserted text, so a percent sign inside an argument is not taken for
            // a placeholder.
            at += arg->size();
            ++arg;
        } else if (next == '%') {
            format.erase(at, 1);  // "%%" is a percent sign
            at += 1;
        } else {
            at += 1;
        }
    }
    return format;
}
