/*
 * Gives a test its own home by pointing process-wide state at a new folder: the sandbox home
 * first, then the standard defaults, which are reset so that they follow it. The destructor
 * settles the background writer before it resets both and deletes the folder. Since that state is
 * shared, two of these must not overlap.
 */
#include "support/foundation/TemporarySandbox.h"

#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "support/foundation/TemporaryFolder.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace fndtest {

TemporarySandbox::TemporarySandbox()
{
    std::string error;
    mHome = MakeTemporaryFolder("orvanta-test", &error);
    // Thrown before any shared state changes, because a constructor that throws gets no destructor
    // call to undo it.
    if (mHome.empty()) throw std::runtime_error(error);
    fnd::Sandbox::setHome(mHome);
    fnd::UserDefaults::resetStandard();
    fnd::Sandbox::documentsPath();
    fnd::Sandbox::preferencesPath();
    fnd::Sandbox::tmpPath();
}

TemporarySandbox::~TemporarySandbox()
{
    // Nothing of this test lands later, and what the disk refused is not tried again in the next one.
    fnd::BackgroundFileWriter& writer = fnd::BackgroundFileWriter::shared();
    writer.drain();
    // The slash in the prefix keeps out a sibling folder whose name merely begins like this home.
    for (const std::string& path : writer.pendingPaths())
        if (path.starts_with(mHome + "/")) writer.take(path);
    fnd::UserDefaults::resetStandard();
    fnd::Sandbox::setHome("");
    fnd::FileError error;
    if (!fnd::FileManager::removeItem(mHome, &error)) std::fprintf(stderr, "TemporarySandbox: %s\n", error.message.c_str());
}

std::string TemporarySandbox::writeFile(const std::string& relativePath, const std::string& bytes) const
{
    std::string path = mHome + "/" + relativePath;
    fnd::FileManager::createDirectory(fnd::DeletingLastPathComponent(path), true);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

} // namespace fndtest
