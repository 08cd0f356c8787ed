#include "WebDavTestSupport.h"

#include "platform/foundation/RunLoop.h"

namespace webdavtest {

std::vector<std::string> AnswerRecorder::names() const
{
    std::vector<std::string> out;
    if (listings.empty()) return out;
    for (const auto& e : listings.back().contents) out.push_back(e.name + (e.isDirectory ? "/" : ""));
    return out;
}

bool RunUntil(const std::function<bool()>& done, double seconds)
{
    return fnd::RunLoop::main().runUntil(done, seconds);
}

std::string Filler(size_t bytes)
{
    std::string s(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

} // namespace webdavtest
