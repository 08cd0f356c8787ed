#pragma once
// The program's identity and its read-only resources (help pages, the
// localisation table, fonts, images).

#include <optional>
#include <string>
#include <vector>

namespace fnd {

class Bundle {
public:
    static const Bundle& main();

    const std::string& identifier() const { return mIdentifier; }
    const std::string& version() const { return mVersion; }
    // Where resources are looked for, in order. Installed: ../share/orvanta/resources
    // beside the program. In a build: the build folder's resources/ (what the
    // build generates, such as images), then the source tree's resources/.
    const std::vector<std::string>& resourceFolders() const { return mResourceFolders; }

    // The first "<folder>/<subfolder>/<name>.<type>" that exists as a file. An
    // empty type means `name` already carries its extension.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                               const std::string& subfolder = "") const;
    // The program's icon, the one its desktop entry installs (a square PNG).
    std::optional<std::string> iconPath() const { return pathForResource("orvanta", "png"); }

    Bundle(std::string identifier, std::string version, std::vector<std::string> resourceFolders);

private:
    std::string mIdentifier;
    std::string mVersion;
    std::vector<std::string> mResourceFolders;
};

} // namespace fnd
