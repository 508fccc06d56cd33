/*
 * Builds the document in memory with pugixml and returns it as UTF-8 text without indentation or
 * line breaks; the explicit declaration node keeps save from writing its default one.
 */
#include "empty_report.h"

#include <pugixml.hpp>

#include <sstream>

namespace ondrel::ondrelcheck {

std::string EmptyReportDocument()
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    declaration.append_attribute("standalone").set_value("yes");
    document.append_child("ZorvelReport");
    std::ostringstream text;
    document.save(text, "", pugi::format_raw, pugi::encoding_utf8);
    return text.str();
}

} // namespace ondrel::ondrelcheck
