#pragma once
// The temporary folder of one running process, inside the per-user temporary folder:
// "<per-user folder>/process-<pid>-<random>", mode 0700, beside it a lock file
// "process-<pid>-<random>.lock" that the process holds locked (flock) for as long as the folder
// lives. The kernel drops the lock when the process ends however it ends (a crash, SIGKILL), so
// a folder whose lock can be taken belongs to a process that no longer runs: the next process
// to make its own folder removes it. Folders of running processes are never touched, so two
// instances (or two export harnesses) of one user keep their scratch files apart.
//
// Ownership: the object owns its folder and its lock; the destructor removes both (without
// following symbolic links). FileManagerExtention keeps this process's one instance, which is
// g_TempPath's home; tests make more to stand for other processes.
// Threads: made and destroyed on one thread; path() may be read from any thread.
#include <QString>

#include <memory>

class ScratchFolder {
public:
    // Removes the folders of dead processes, then makes this process's folder in perUserFolder
    // (which must exist and be private). None, with a message, when it cannot be made.
    static std::unique_ptr<ScratchFolder> create(const QString& perUserFolder, QString* error = nullptr);

    // Removes the folders of processes that no longer run; answers how many were removed.
    static int removeStaleFolders(const QString& perUserFolder);

    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    QString path() const { return path_; }
    QString perUserFolder() const { return perUserFolder_; }

private:
    ScratchFolder(QString perUserFolder, QString path, int lockFd);

    const QString perUserFolder_;
    const QString path_;
    const int lockFd_;
};
