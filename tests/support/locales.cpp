#include "support/locales.h"

#include "support/program_run.h"

namespace locales {

std::string Build(const std::string& directory, const std::string& source,
                  const std::string& charmap) {
    // Exit 1 is localedef's "warnings, but the locale was written"; whether it is usable is asked
    // of locale(1) under it.
    std::string name = directory + "/" + source + "." + charmap;
    program_run::Outcome made = program_run::Run(
        {.arguments = {"-i", source, "-f", charmap, name}, .binary = "/usr/bin/localedef"});
    if (made.exitCode == 0 || made.exitCode == 1) {
        program_run::Outcome check = program_run::Run(
            {.arguments = {"charmap"},
             .environment = {{"LOCPATH", directory}, {"LC_ALL", source + "." + charmap}},
             .binary = "/usr/bin/locale"});
        if (check.exitCode == 0 && check.output == charmap + "\n") return "";
        return "locale " + source + "." + charmap + " built but not usable: " + check.errors;
    }
    return "localedef -i " + source + " -f " + charmap + " failed (exit " +
           std::to_string(made.exitCode) + "): " + made.errors;
}

}  // namespace locales
