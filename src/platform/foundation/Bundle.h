#pragma once
// The program's identity and its read-only resources (help pages, the
// localisation table, fonts, images).

#include <optional>
#include <string>

namespace fnd {

class Bundle {
public:
    static const Bundle& main();

    const std::string& identifier() const { return mIdentifier; }
    const std::string& version() const { return mVersion; }
    // The resources folder: an installed one beside the program (../share/orvanta/resources)
    // when present, else the source tree's resources/.
    const std::string& resourcePath() const { return mResourcePath; }

    // "<resources>/<subfolder>/<name>.<type>" when that file exists. An empty
    // type means `name` already carries its extension.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                               const std::string& subfolder = "") const;

    Bundle(std::string identifier, std::string version, std::string resourcePath);

private:
    std::string mIdentifier;
    std::string mVersion;
    std::string mResourcePath;
};

} // namespace fnd
