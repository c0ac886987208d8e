/*
 * Assembles small HTML pages from strings. The form and error helpers return escaped fragments
 * that a caller can join into a body, and the page builder wraps that body in a complete document
 * with its styles inline, so it needs no further requests.
 */
#include "pages.h"

#include "encoding.h"

namespace devservice {

// Only the title is escaped. `body_html` is inserted as markup, so outside text must have been
// escaped before it gets here.
std::string page(const std::string& title, const std::string& body_html)
{
    return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>"
        + html_escape(title)
        + "</title><style>"
          "body{font:15px system-ui,sans-serif;background:#f4f4f5;color:#18181b;margin:0;display:grid;"
          "place-items:center;min-height:100vh}"
          "main{background:#fff;border:1px solid #e4e4e7;border-radius:16px;padding:28px 32px;width:340px}"
          "h1{font-size:20px;margin:0 0 6px}p{color:#52525b;line-height:1.45}"
          "label{display:block;font-size:13px;margin:12px 0 4px}"
          "input{box-sizing:border-box;width:100%;height:40px;border:1px solid #d4d4d8;border-radius:10px;"
          "padding:0 12px;font:inherit}"
          ".row{display:flex;gap:10px;margin-top:18px}"
          "button{flex:1;height:42px;border-radius:21px;border:1px solid #18181b;font:inherit;cursor:pointer;"
          "background:#fff}button.primary{background:#18181b;color:#fff}"
          ".code{font-family:ui-monospace,monospace;letter-spacing:.08em;font-weight:600}"
          ".error{color:#dc2626}.note{font-size:12px;color:#71717a;margin-top:18px}"
          "</style></head><body><main>"
        + body_html + "<p class=\"note\">Cantora development service, a local stand-in.</p></main></body></html>";
}

std::string hidden_fields(const Hidden& fields)
{
    std::string html;
    // Name and value both sit inside double-quoted attributes, where a raw quote would end the
    // attribute early.
    for (const auto& [name, value] : fields)
        html += "<input type=\"hidden\" name=\"" + html_escape(name) + "\" value=\"" + html_escape(value) + "\">";
    return html;
}

std::string error_line(const std::string& message)
{
    // No message gives no markup, so callers can add the result without testing first. The alert
    // role makes screen readers announce the text.
    return message.empty() ? std::string() : "<p class=\"error\" role=\"alert\">" + html_escape(message) + "</p>";
}

} // namespace devservice
