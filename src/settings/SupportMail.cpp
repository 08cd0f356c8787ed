/*
 * Prepares the support message, with recipient, subject and body filled in, and works out a name
 * for the computer it is sent from. The name comes from two short firmware files read afresh on
 * each call, with the processor architecture as the fallback. A file that cannot be read counts as
 * empty text, so a failed read only moves the search to the next source.
 */
#include "settings/SupportMail.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Localized.h"
#include "settings/OptionRowsScreen.h"
#include "util/TextFormat.h"

#include <sys/utsname.h>

#include <fstream>

#ifndef ORV_HOME_PAGE
#define ORV_HOME_PAGE "https://orvanta.example/"
#endif
#ifndef ORV_SUPPORT_EMAIL
#define ORV_SUPPORT_EMAIL "support@orvanta.example"
#endif

const char* const kOrvantaHomePage = ORV_HOME_PAGE;
const char* const kOrvantaSupportAddress = ORV_SUPPORT_EMAIL;

namespace {

// The first line of a small file of the firmware's, blanks trimmed.
std::string FirmwareText(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    const auto first = line.find_first_not_of(" \t\r");
    const auto last = line.find_last_not_of(" \t\r");
    // A line of blanks only gives npos for the start, and substr would throw on that, hence the
    // test.
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

} // namespace

std::string HardwareModelName(const std::string& firmwareFolder)
{
    const std::string vendor = FirmwareText(firmwareFolder + "/sys_vendor");
    const std::string product = FirmwareText(firmwareFolder + "/product_name");
    // A vendor already at the start of the product is not repeated: "Foo" with "Foo 12" gives "Foo
    // 12", but with "T12" gives "Foo T12".
    if (!product.empty())
        return vendor.empty() || product.compare(0, vendor.size(), vendor) == 0 ? product : vendor + " " + product;
    if (!vendor.empty()) return vendor;
    // Virtual machines and many boards tell no model: the architecture still
    // helps, where the host name would only tell who wrote.
    utsname system{};
    return uname(&system) == 0 && system.machine[0] ? system.machine : "Unknown computer";
}

SupportMessage MakeSupportMessage()
{
    utsname system{};
    const std::string release = uname(&system) == 0 ? system.release : "?";
    SupportMessage message;
    message.recipient = kOrvantaSupportAddress;
    message.subject = FillPlaceholders(fnd::Localized("Orvanta for Linux version %@"), {fnd::Bundle::main().version()});
    message.body = FillPlaceholders("\n\n%@\n%@", {HardwareModelName(), FillPlaceholders(fnd::Localized("Linux version %@"), {release})});
    return message;
}
