#include "catalogue/FileWriter.h"

#include <algorithm>
#include <random>
#include <string>

namespace {

// ".<name>.vantorix-part-": a name no user's file is likely to bear; the six
// characters after it make each temporary file's name its own.
template <typename Char> std::basic_string<Char> marker()
{
    const char text[] = ".vantorix-part-";
    return std::basic_string<Char>(text, text + sizeof text - 1);
}

template <typename Char> bool is_suffix_character(Char c)
{
    return (c >= Char('a') && c <= Char('z')) || (c >= Char('0') && c <= Char('9'));
}

class WriterCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "file writer"; }
    std::string message(int code) const override
    {
        switch (static_cast<FileWriterError>(code)) {
        case FileWriterError::incomplete:
            return "not every byte received reached the file";
        case FileWriterError::not_open:
            return "the file was not opened";
        }
        return "unknown file writer error";
    }
};

} // namespace

const std::error_category& file_writer_category()
{
    static const WriterCategory category;
    return category;
}

std::error_code make_error_code(FileWriterError error)
{
    return {static_cast<int>(error), file_writer_category()};
}

bool FileWriter::is_temporary_name(const std::filesystem::path& entry)
{
    using String = std::filesystem::path::string_type;
    using Char = String::value_type;
    const String& text = entry.native();
    const String mark = marker<Char>();
    // A dot, a name of at least one character, the marker, six characters.
    if (text.size() < 1 + 1 + mark.size() + 6 || text.front() != Char('.'))
        return false;
    const std::size_t mark_at = text.size() - 6 - mark.size();
    return text.compare(mark_at, mark.size(), mark) == 0 &&
           std::all_of(text.end() - 6, text.end(), is_suffix_character<Char>);
}

std::filesystem::path FileWriter::temporary_name_for(const std::filesystem::path& name)
{
    using String = std::filesystem::path::string_type;
    using Char = String::value_type;
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    String text = String(1, Char('.')) + name.native() + marker<Char>();
    for (int i = 0; i < 6; ++i)
        text += Char(alphabet[pick(random)]);
    return std::filesystem::path(text);
}
