/*
 * Turns a typed server address into the one form that request URLs are built on, and keeps the
 * linked account in a property-list file. ServerAddress guards both ways in: an address the user
 * types and one that LoadAccount reads back pass the same checks. SaveAccount writes the fields as
 * they are given, so its caller must already hold a normalised address. Loading and saving must
 * agree on the dictionary keys, because a file with a field missing gives no account.
 */
#include "platform/cloud/WebDavAccount.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Url.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace cloud {
namespace {

// Used twice: SaveAccount creates the file with it, and LoadAccount narrows a more open file to
// it.
constexpr mode_t kAccountFileMode = 0600;
constexpr mode_t kAccountFolderMode = 0700;

// The server address, user name and password are bounded so a damaged file
// or a pasted novel does not travel into every request.
constexpr size_t kMaxFieldBytes = 4096;

// Said by the file in place of the password when the desktop's secret store keeps it.
constexpr const char* kPasswordStoreKey = "PasswordStore";
// LoadAccount compares this text exactly. With any other value and no "Password" entry the account
// does not load, so changing it would unlink users whose files hold the old text.
constexpr const char* kSecretServiceStore = "Secret Service";

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlStringDeleter {
    void operator()(char* s) const { curl_free(s); }
};
using CurlString = std::unique_ptr<char, CurlStringDeleter>;

// Null stands both for a part the URL does not have and for a failed lookup, so callers can test
// for presence with a plain condition. The returned string is owned and outlives changes to the
// URL handle.
CurlString Part(CURLU* url, CURLUPart part, unsigned flags = 0)
{
    char* value = nullptr;
    if (curl_url_get(url, part, &value, flags) != CURLUE_OK) return nullptr;
    return CurlString(value);
}

std::optional<std::string> Refuse(WebDavError* error)
{
    if (error) *error = {WebDavErrorKind::InvalidAddress};
    return std::nullopt;
}

// A missing key, a value that is no string and an overlong string all count as absent. An empty
// string counts as present, so an empty "Password" entry is still a stored password.
std::optional<std::string> Field(const fnd::Value::Dictionary& d, const char* key)
{
    auto it = d.find(key);
    if (it == d.end() || !it->second.asString() || it->second.asString()->size() > kMaxFieldBytes) return std::nullopt;
    return *it->second.asString();
}

} // namespace

std::optional<std::string> ServerAddress(std::string_view typed, WebDavError* error)
{
    while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
    while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
    // The length is measured after trimming, so blanks around a pasted address do not count
    // towards the limit.
    if (typed.empty() || typed.size() > kMaxFieldBytes) return Refuse(error);
    for (unsigned char c : typed)
        if (c < 0x20 || c == 0x7F) return Refuse(error);

    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) return Refuse(error);
    // Spaces and other bytes a URL cannot hold are encoded as the user meant them.
    const std::string text(typed);
    if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_DEFAULT_SCHEME | CURLU_URLENCODE) != CURLUE_OK)
        return Refuse(error);
    // curl can parse addresses of other schemes too, such as ftp, so a successful parse is not
    // enough here.
    CurlString scheme = Part(url.get(), CURLUPART_SCHEME);
    if (!scheme || (std::string_view(scheme.get()) != "https" && std::string_view(scheme.get()) != "http"))
        return Refuse(error);
    if (Part(url.get(), CURLUPART_USER) || Part(url.get(), CURLUPART_PASSWORD) || Part(url.get(), CURLUPART_QUERY) ||
        Part(url.get(), CURLUPART_FRAGMENT))
        return Refuse(error);
    CurlString host = Part(url.get(), CURLUPART_HOST);
    if (!host || !*host.get()) return Refuse(error);

    CurlString path = Part(url.get(), CURLUPART_PATH);
    std::string folder = path ? path.get() : "/";
    if (folder.empty() || folder.back() != '/') folder += '/';
    if (curl_url_set(url.get(), CURLUPART_PATH, folder.c_str(), 0) != CURLUE_OK) return Refuse(error);
    CurlString whole = Part(url.get(), CURLUPART_URL);
    if (!whole) return Refuse(error);
    return std::string(whole.get());
}

std::string ServerAddressPath(const std::string& server)
{
    auto url = fnd::Url::parse(server);
    if (!url || url->path().empty()) return "/";
    return url->path();
}

std::string ServerAddressHost(const std::string& server)
{
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, server.c_str(), 0) != CURLUE_OK) return {};
    CurlString host = Part(url.get(), CURLUPART_HOST);
    CurlString port = Part(url.get(), CURLUPART_PORT);
    std::string text = host ? host.get() : "";
    if (port) text += ":" + std::string(port.get());
    return text;
}

std::optional<WebDavAccount> LoadAccount(const std::string& path)
{
    // O_NOFOLLOW: the file is ours; a link put in its place is not read.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    struct stat st{};
    // The checks use the open descriptor, so they describe the file that was opened: a regular
    // file owned by the effective user, or no account.
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
    // Only the group and other bits matter: 0644 & 077 is 044, so the mode becomes 0600, while
    // 0400 gives 0 and stays as it is.
    if (regular && (st.st_mode & 077) != 0) fchmod(fd, kAccountFileMode);
    close(fd);
    if (!regular) return std::nullopt;

    auto value = fnd::ReadPropertyListFile(path);
    const fnd::Value::Dictionary* d = value ? value->asDictionary() : nullptr;
    if (!d) return std::nullopt;
    auto server = Field(*d, "Server");
    auto user = Field(*d, "User");
    auto password = Field(*d, "Password");
    // A password in the file wins over the store marker. An absent marker compares unequal, so a
    // file with neither entry is turned down on the next line.
    const bool inSecretStore = !password && Field(*d, kPasswordStoreKey) == kSecretServiceStore;
    if (!server || !user || (!password && !inSecretStore)) return std::nullopt;
    auto normalised = ServerAddress(*server);
    if (!normalised) return std::nullopt;
    WebDavAccount account{*normalised, *user, password.value_or(""), inSecretStore};
    // The address cannot be empty by now, so this catches an empty user name. isComplete does not
    // look at the password, which may still have to be fetched from the store.
    if (!account.isComplete()) return std::nullopt;
    return account;
}

bool SaveAccount(const std::string& path, const WebDavAccount& account, std::string* error)
{
    const std::string folder = fnd::DeletingLastPathComponent(path);
    fnd::FileError folderError;
    if (!fnd::FileManager::createDirectory(folder, true, &folderError)) {
        if (error) *error = folderError.message;
        return false;
    }
    chmod(folder.c_str(), kAccountFolderMode);
    fnd::Value::Dictionary d{{"Server", account.server}, {"User", account.user}};
    // Exactly one of the two keys is written, into a fresh dictionary, so moving the password to
    // the store also drops it from the file.
    if (account.passwordInSecretStore) d.emplace(kPasswordStoreKey, kSecretServiceStore);
    else d.emplace("Password", account.password);
    return fnd::WriteFileAtomically(path, fnd::WritePropertyList(fnd::Value(std::move(d))), error, kAccountFileMode);
}

bool RemoveAccount(const std::string& path)
{
    // A file that was already gone counts as removed, so calling this twice succeeds both times.
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    return !fnd::FileManager::fileExists(path);
}

} // namespace cloud
