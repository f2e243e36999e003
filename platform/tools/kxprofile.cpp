// kxprofile: configuration backup and restore of the settings database.
//
//   kxprofile -e FOLDER   writes a backup into FOLDER (a device path) and
//                         the marker "/tmp/.export_down_file" naming it
//   kxprofile -i FILE     restores the backup FILE (a device path)
//
// Exit status 0 on success, 1 on failure (message on standard error), 2
// for a wrong command line.  The file format and what a restore keeps are
// in docs/backup.md.
#include <cstdio>
#include <cstring>
#include <string>

#include "backup.h"
#include "files.h"
#include "paths.h"

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "-e") != 0 && std::strcmp(argv[1], "-i") != 0)) {
        std::fprintf(stderr, "usage: kxprofile -e FOLDER | -i FILE\n");
        return 2;
    }
    if (argv[1][1] == 'i') {
        if (backup_import(PATH_CONFIG_DB, argv[2]) != 0) {
            std::fprintf(stderr, "kxprofile: %s is not a backup of this device's settings\n", argv[2]);
            return 1;
        }
        return 0;
    }
    std::string file;
    if (backup_export(PATH_CONFIG_DB, argv[2], &file) != 0 ||
        write_file_atomic(device_path(PATH_EXPORT_MARKER), file, 0600) != 0) {
        std::fprintf(stderr, "kxprofile: export into %s failed\n", argv[2]);
        return 1;
    }
    return 0;
}
