#include "util/TextFormat.h"

std::string FillPlaceholders(std::string format, std::initializer_list<std::string> args)
{
    auto arg = args.begin();
    for (size_t at = 0; arg != args.end() && (at = format.find('%', at)) != std::string::npos;) {
        if (at + 1 < format.size() && (format[at + 1] == 'd' || format[at + 1] == '@')) {
            format.replace(at, 2, *arg);
            at += arg->size();
            ++arg;
        } else {
            at += 1;
        }
    }
    return format;
}
