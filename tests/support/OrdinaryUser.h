#pragma once
// For tests of files that cannot be written. Root writes where the permissions
// say no, and Qt lets root replace a read-only file: while an OrdinaryUser lives,
// a process running as root runs as the user "nobody" instead (real and
// effective user and group, no supplementary groups), with root kept as the
// saved user to come back to. Every thread of the process changes with it. A
// process that is not root runs as itself, its own permissions holding already.
//
// Folders on the way to the files such a test touches must let that user
// through: LetOthersThrough.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

class OrdinaryUser {
public:
    OrdinaryUser()
    {
        if (::geteuid() != 0)
            return;
        const int count = ::getgroups(0, nullptr);
        if (count < 0)
            return;
        mGroups.resize(std::size_t(count));
        if (::getgroups(count, mGroups.data()) != count || ::setgroups(0, nullptr) != 0)
            return;
        mGroupsDropped = true;
        if (::setresgid(kNobody, kNobody, 0) != 0)
            return;
        mGroupChanged = true;
        mUserChanged = ::setresuid(kNobody, kNobody, 0) == 0;
    }
    ~OrdinaryUser()
    {
        // Back to root in the opposite order; nothing more can be done should the
        // system refuse.
        bool back = true;
        if (mUserChanged)
            back = ::setresuid(0, 0, 0) == 0;
        if (back && mGroupChanged)
            back = ::setresgid(0, 0, 0) == 0;
        if (back && mGroupsDropped)
            back = ::setgroups(mGroups.size(), mGroups.data()) == 0;
        if (!back)
            ::_exit(3);
    }
    OrdinaryUser(const OrdinaryUser &) = delete;
    OrdinaryUser &operator=(const OrdinaryUser &) = delete;

    // False when root could not become another user: permissions do not hold.
    bool holds() const { return ::geteuid() != 0; }

    // Lets every user pass through the folders that lead to `path` inside the
    // temporary folder (adds the search right of group and others to those of
    // this process's user that lack it), so that another user reaches what lies
    // there as its own permissions say. Nothing outside the temporary folder
    // changes.
    static void LetOthersThrough(const QString &path)
    {
        const QString temporary = QDir(QDir::tempPath()).absolutePath() + QLatin1Char('/');
        QString folder = QFileInfo(path).absolutePath();
        while (folder.startsWith(temporary)) {
            struct stat info {};
            const QByteArray name = QFile::encodeName(folder);
            if (::stat(name.constData(), &info) == 0 && info.st_uid == ::geteuid()
                && (info.st_mode & (S_IXGRP | S_IXOTH)) != (S_IXGRP | S_IXOTH))
                ::chmod(name.constData(), (info.st_mode & 07777) | S_IXGRP | S_IXOTH);
            folder = QFileInfo(folder).path();
        }
    }

private:
    static constexpr uid_t kNobody = 65534;
    std::vector<gid_t> mGroups;
    bool mGroupsDropped = false;
    bool mGroupChanged = false;
    bool mUserChanged = false;
};
