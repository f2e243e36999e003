#include "logo.h"

#include "unique_fd.h"

#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

// What the decoders say while they decode.  Some of them report damage such
// as a truncated JPEG only as a warning and hand back a half-grey image;
// this program treats any such warning as a failed decode.
static QString decoder_warning;

static void catch_decoder_message(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg && decoder_warning.isEmpty())
        decoder_warning = text;
}

static int fail(std::string &reason, const QString &why)
{
    reason = why.toStdString();
    return -1;
}

// Opens the file for reading: never blocks (a FIFO at the path would hang
// the boot otherwise) and accepts regular files only.
static int open_logo_file(const std::string &path, QFile &file, std::string &reason)
{
    unique_fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (!fd || fstat(fd.get(), &st) != 0)
        return fail(reason, QString::fromLocal8Bit(strerror(errno)));
    if (S_ISDIR(st.st_mode))
        return fail(reason, QString::fromLocal8Bit(strerror(EISDIR)));
    if (!S_ISREG(st.st_mode))
        return fail(reason, QStringLiteral("not a regular file"));
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return fail(reason, file.errorString());
    fd.release();
    // The size that stat reports is not trusted (files under /proc say 0):
    // a first byte read tells an empty file from one that cannot be read.
    char first;
    if (file.peek(&first, 1) != 1)
        return fail(reason, file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("empty file"));
    return 0;
}

int load_logo(const std::string &path, QImage &image, std::string &reason)
{
    QFile file;
    if (open_logo_file(path, file, reason) != 0)
        return -1;

    QImageReader reader(&file);
    const QSize size = reader.size();
    if (!size.isValid()) {
        if (reader.error() == QImageReader::UnsupportedFormatError)
            return fail(reason, reader.errorString());
        return fail(reason, QStringLiteral("cannot read the image size"));
    }
    if (size.width() > LOGO_MAX_SIDE || size.height() > LOGO_MAX_SIDE)
        return fail(reason, QStringLiteral("image of %1x%2 pixels is larger than %3x%3")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(LOGO_MAX_SIDE));

    // A failed decode may leave part of an image behind: it is dropped.
    QImage decoded;
    decoder_warning.clear();
    QtMessageHandler previous = qInstallMessageHandler(catch_decoder_message);
    const bool read = reader.read(&decoded);
    qInstallMessageHandler(previous);
    if (file.error() != QFileDevice::NoError)
        return fail(reason, file.errorString());
    if (!decoder_warning.isEmpty())
        return fail(reason, decoder_warning);
    if (!read)
        return fail(reason, reader.errorString());
    image = std::move(decoded);
    return 0;
}
