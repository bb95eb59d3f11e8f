#pragma once
// File systems that fail for the tests that need them: a small tmpfs that fills up, and a file or folder made
// read-only. Mounting needs root (the CI runs as root); each helper says why it could not do its part, so the test
// can skip with that message. A read-only place as an ordinary user is made with the permission bits instead
// (they do not bind root). Every mount is undone when its holder goes. No Qt.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace testenv {

class ScopedMount {
public:
    ~ScopedMount()
    {
        if (m_mounted)
            ::umount2(m_target.c_str(), MNT_DETACH);
        if (m_restoreMode)
            ::chmod(m_target.c_str(), m_mode);
    }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

    // A tmpfs of the given size over the (existing) folder; null and why when it cannot be mounted.
    static std::unique_ptr<ScopedMount> tmpfs(const std::string& folder, std::size_t bytes, std::string& why)
    {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why = "cannot mount a tmpfs (" + std::string(std::strerror(errno)) + "; the test needs root)";
            return nullptr;
        }
        return std::unique_ptr<ScopedMount>(new ScopedMount(folder, true));
    }

    // The existing file or folder cannot be written any more: a read-only bind mount of it onto itself for
    // root, the write bits taken away for anyone else. Null and why when neither works.
    static std::unique_ptr<ScopedMount> readOnly(const std::string& path, std::string& why)
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            why = path + ": " + std::strerror(errno);
            return nullptr;
        }
        if (::geteuid() != 0) {
            if (::chmod(path.c_str(), st.st_mode & 0555) != 0) {
                why = "cannot make " + path + " read-only: " + std::strerror(errno);
                return nullptr;
            }
            auto holder = std::unique_ptr<ScopedMount>(new ScopedMount(path, false));
            holder->m_restoreMode = true;
            holder->m_mode = st.st_mode & 07777;
            return holder;
        }
        if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            why = "cannot bind-mount " + path + ": " + std::strerror(errno);
            return nullptr;
        }
        auto holder = std::unique_ptr<ScopedMount>(new ScopedMount(path, true));
        if (::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            why = "cannot remount " + path + " read-only: " + std::strerror(errno);
            return nullptr;
        }
        return holder;
    }

private:
    ScopedMount(std::string target, bool mounted) : m_target(std::move(target)), m_mounted(mounted) {}

    std::string m_target;
    bool m_mounted = false;
    bool m_restoreMode = false;
    mode_t m_mode = 0;
};

// Fills the file system of folder until no byte is left, with one file there.
inline void fillUp(const std::string& folder)
{
    std::ofstream filler(folder + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
        filler.flush();
    // The last partial block: byte by byte until the very end.
    filler.clear();
    while (filler.put('x') && filler.flush()) {
    }
}

} // namespace testenv
