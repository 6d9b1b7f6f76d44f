#include "actions/json_read_error.hpp"

#include "actions/json_text_writer.hpp"

namespace zellix {

std::string describe_json_error(const JsonReadError& error)
{
    if (error.line == 0) {
        return error.message;
    }
    std::string text = error.message;
    text += " at line ";
    json_text::append_unsigned(text, error.line);
    text += " column ";
    json_text::append_unsigned(text, error.column);
    return text;
}

} // namespace zellix
