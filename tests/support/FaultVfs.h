// A SQLite file layer for tests, over the platform's own: it can kill the process at a chosen write to a
// database file (before it, halfway through it, or after it), and it can run out of disk space. Header only:
// only the tests that link SQLite include it.
#pragma once

#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <mutex>

namespace support {

class FaultVfs {
  public:
    enum class KillPoint { Before, Halfway, After };

    /// Makes this layer SQLite's default for every connection opened from now on (connections already
    /// open keep theirs). Writes are counted from here; the disk is unlimited.
    static void install() {
        State& s = state();
        if (!s.real) s.real = sqlite3_vfs_find(nullptr);
        s.vfs = *s.real;
        s.vfs.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
        s.vfs.zName = "slowshot-fault";
        s.vfs.pNext = nullptr;
        s.vfs.xOpen = open;
        s.vfs.xDelete = remove;
        s.writes = 0;
        s.killAt = 0;
        s.freeBytes = -1;
        sqlite3_vfs_register(&s.vfs, 1);
    }
    /// The platform's layer is the default again. Every connection opened through this one must be closed.
    static void uninstall() {
        State& s = state();
        sqlite3_vfs_unregister(&s.vfs);
        sqlite3_vfs_register(s.real, 1);
    }

    /// Sends SIGKILL to the process at the `n`th write from now (1 = the next one), at `point` of it.
    static void killAtWrite(long n, KillPoint point) {
        State& s = state();
        s.killPoint = point;
        s.killAt = s.writes.load() + n;
    }
    /// Writes through this layer since it was installed, from any thread.
    static long writes() { return state().writes.load(); }
    /// Bytes that files may still grow by (writes beyond are cut short with SQLITE_FULL, like a full disk;
    /// truncating and deleting files gives bytes back); negative for no limit.
    static void setFreeBytes(long long bytes) { state().freeBytes = bytes; }
    static long long freeBytes() { return state().freeBytes.load(); }

  private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    struct State {
        sqlite3_vfs* real = nullptr;
        sqlite3_vfs vfs{};
        sqlite3_io_methods methods{};
        std::once_flag methodsFilled;
        std::atomic<long> writes{0}, killAt{0};
        KillPoint killPoint = KillPoint::Before;
        std::atomic<long long> freeBytes{-1};
        std::mutex disk;  // the main thread and the store's thread write at once
    };
    static State& state() {
        static State s;
        return s;
    }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* opened, int openFlags, int* outFlags) {
        State& s = state();
        File* wrapped = reinterpret_cast<File*>(opened);
        wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
        int rc = s.real->xOpen(s.real, name, wrapped->real, openFlags, outFlags);
        if (!wrapped->real->pMethods) {
            wrapped->base.pMethods = nullptr;
            return rc;
        }
        // Filled once: the main thread and the store's thread call through it while files open.
        std::call_once(s.methodsFilled, [&] { fillMethods(*wrapped->real->pMethods); });
        wrapped->base.pMethods = &s.methods;
        return rc;
    }

    static void fillMethods(const sqlite3_io_methods& realMethods) {
        State& s = state();
        s.methods = realMethods;
        s.methods.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        s.methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), b, n, o);
        };
        s.methods.xWrite = write;
        s.methods.xTruncate = truncate;
        s.methods.xSync = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
        s.methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        s.methods.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        s.methods.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
        s.methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        s.methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        s.methods.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        s.methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        s.methods.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
        };
        s.methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        };
        s.methods.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        s.methods.xShmUnmap = [](sqlite3_file* f, int del) {
            return real(f)->pMethods->xShmUnmap(real(f), del);
        };
        s.methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
            return real(f)->pMethods->xFetch(real(f), o, n, out);
        };
        s.methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return real(f)->pMethods->xUnfetch(real(f), o, p);
        };
    }

    static int write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
        State& s = state();
        long n = ++s.writes;
        bool killHere = s.killAt > 0 && n == s.killAt;
        if (killHere && s.killPoint == KillPoint::Before) raise(SIGKILL);
        if (killHere && s.killPoint == KillPoint::Halfway) {
            real(f)->pMethods->xWrite(real(f), buffer, amount / 2, offset);
            raise(SIGKILL);
        }
        std::lock_guard lock(s.disk);
        if (s.freeBytes >= 0) {
            sqlite3_int64 size = 0;
            real(f)->pMethods->xFileSize(real(f), &size);
            long long growth = offset + amount - size;
            if (growth > s.freeBytes) {
                long long fits = size + s.freeBytes - offset;
                if (fits > 0) real(f)->pMethods->xWrite(real(f), buffer, static_cast<int>(fits), offset);
                s.freeBytes = 0;
                return SQLITE_FULL;
            }
            if (growth > 0) s.freeBytes -= growth;
        }
        int rc = real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
        if (killHere) raise(SIGKILL);
        return rc;
    }

    static int truncate(sqlite3_file* f, sqlite3_int64 size) {
        State& s = state();
        std::lock_guard lock(s.disk);
        sqlite3_int64 before = 0;
        real(f)->pMethods->xFileSize(real(f), &before);
        int rc = real(f)->pMethods->xTruncate(real(f), size);
        if (rc == SQLITE_OK && s.freeBytes >= 0 && before > size) s.freeBytes += before - size;
        return rc;
    }

    static int remove(sqlite3_vfs*, const char* name, int syncDir) {
        State& s = state();
        std::lock_guard lock(s.disk);
        std::error_code ec;
        auto size = std::filesystem::file_size(name, ec);
        int rc = s.real->xDelete(s.real, name, syncDir);
        if (rc == SQLITE_OK && !ec && s.freeBytes >= 0) s.freeBytes += static_cast<long long>(size);
        return rc;
    }
};

}  // namespace support
