// Another program writing into the same folder: one file, written whole with
// the named kind of temporary file, as the macOS program does.
//
// Usage: write_beside FOLDER NAME
#include "catalogue/FileWriter.h"

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    const char bytes[] = "written beside";
    FileWriter writer;
    std::error_code error = writer.open(argv[1], argv[2], FileWriter::Temporary::named);
    if (!error)
        error = writer.write(bytes, std::strlen(bytes));
    if (!error)
        error = writer.commit(std::strlen(bytes));
    if (error) {
        std::fprintf(stderr, "%s\n", error.message().c_str());
        return 1;
    }
    return 0;
}
