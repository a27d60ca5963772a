#pragma once

#include <array>
#include <string_view>

#include "dialogue/version.h"

// Every text the program writes. A newline inside a text is written with it, without a flush;
// the line ends between texts are those of the dialogue and the report.
namespace tirvo::texts {

// The start screen: the words its two banners spell in block letters, the maker's mark above the
// maker's name and the program's name above the version.
inline constexpr std::string_view maker_mark = "MRD";
inline constexpr std::string_view maker_name = "Marendo";
inline constexpr std::string_view program_name = "tirvo";
inline constexpr std::string_view version_line = "           Versione " TIRVO_VERSION " \n";

inline constexpr std::string_view pinion_question =
    "Inserisci il numero dei denti del pignoncino: ";
inline constexpr std::string_view bell_question = "Inserisci il numero dei denti della campana: ";
inline constexpr std::string_view tooth_error =
    "ERRORE: Il numero dei denti deve essere positivo! ";
inline constexpr std::string_view unreadable_tooth_count = "ERRORE: Numero dei denti non valido! ";
inline constexpr std::string_view gearbox_question =
    "Il cambio e' a 3 marce [3], 4 marce [4] o con quarta corta [c]? Se invece vuoi stampare una "
    "tabella con cambio a 4 marce affiancata dai valori della quarta corta premi [i]. ";
// The one byte outside ASCII: a-grave in ISO 8859-1.
inline constexpr std::string_view tyre_question =
    "Vuoi calcolare la velocit\xE0"
    " per pneumatici 3.00-10'' [0] oppure per 3.50-10'' [5]? ";
inline constexpr std::string_view option_error = "Hai scelto un'opzione non valida. ";
inline constexpr std::string_view go_on_question =
    "Vuoi calcolare le velocita' di altri rapporti? (premere [s] per continuare) ";

inline constexpr std::string_view first_closing_note = " Le velocita' sono espresse in km/h. ";
inline constexpr std::string_view second_closing_note =
    " Le velocita' sono indicative, in quanto non si puo' tenere conto di tutti i fattori (es. "
    "usura pneumatici). ";
inline constexpr std::string_view attribution_line =
    " Marendo, 2004. Il programma puo' essere liberamente condiviso con tutti gli scooteristi. ";
inline constexpr std::string_view contact_line = "  Per contatti: marendo@example.com";
inline constexpr std::string_view exit_prompt = "Premi [q] seguito da [INVIO] per uscire. ";

// The ratio listing: the echo of the drive, "Hai scelto la primaria 14/65. ", then one line per
// gear, its name and its overall ratio.
inline constexpr std::string_view drive_echo = "Hai scelto la primaria ";
inline constexpr std::string_view between_tooth_counts = "/";
inline constexpr std::string_view drive_echo_end = ". ";
inline constexpr std::string_view ratio_listing_title = "Ecco i rapporti delle singole marce: ";
inline constexpr std::string_view after_gear_name = ": ";

// The speed table: a header of the gears' names, which ends inside its last cell, then the rows,
// each an engine speed and its road speeds.
inline constexpr std::string_view header_end = " \n";
inline constexpr std::string_view after_engine_speed = ": ";

// The gears' names, in the listing, the table's header and any other view of a pass.
inline constexpr std::string_view first_gear = "Prima";
inline constexpr std::string_view second_gear = "Seconda";
inline constexpr std::string_view third_gear = "Terza";
inline constexpr std::string_view fourth_gear = "Quarta";
inline constexpr std::string_view short_fourth_gear = "Quarta corta";

// On standard error, when standard output could not be written.
inline constexpr std::string_view write_failure =
    "tirvo: impossibile scrivere sull'output standard\n";

// Names for the answers that the gearbox and tyre tables accept, by code, for a view that offers
// them on buttons and gives each pass a title, where they follow the drive.
struct answer_name {
  char code;
  std::string_view button;
  std::string_view title;
};
inline constexpr std::array<answer_name, 4> gearbox_answer_names{{
    {'3', "3 marce", "cambio a 3 marce"},
    {'4', "4 marce", "cambio a 4 marce"},
    {'c', "quarta corta", "cambio a 4 marce con quarta corta"},
    {'i', "4 marce e quarta corta", "cambio a 4 marce e quarta corta"},
}};
inline constexpr std::array<answer_name, 2> tyre_answer_names{{
    {'0', "3.00-10''", "pneumatico 3.00-10"},
    {'5', "3.50-10''", "pneumatico 3.50-10"},
}};
// The buttons of the go-on question (another pass, or the end of the calculations) and of the
// final wait.
inline constexpr std::string_view go_on_button = "altro calcolo";
inline constexpr std::string_view stop_button = "fine";
inline constexpr std::string_view quit_button = "esci";
// A pass's title: this, the pinion's and the bell's teeth as the listing writes them, then the
// names of its layout and tyre, each part after a comma and a blank.
inline constexpr std::string_view pass_title_drive = "Primaria ";

}  // namespace tirvo::texts
