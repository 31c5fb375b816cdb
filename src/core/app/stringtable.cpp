// The built-in English string table. Ids are fixed: language modules and peers' users know them.
#include "core/app/stringtable.h"

#include <QtGlobal>
#include <algorithm>
#include <iterator>

namespace {

struct Entry
{
    int id;
    struct
    {
        const char* text;
        const char* disambiguation;
    } src;
};

// Sorted by id. QT_TRANSLATE_NOOP3 marks each entry for lupdate: context, English text and the
// id as disambiguation, exactly the triple LoadLangString looks up in a language module. (Written
// out per entry: lupdate does not expand macros.)
constexpr Entry kStrings[] = {
    // The three lines of the user tree when a transport fails.
    {32775, QT_TRANSLATE_NOOP3("Quillmere", "Couldn't", "32775")},
    {32776, QT_TRANSLATE_NOOP3("Quillmere", "send", "32776")},
    {32777, QT_TRANSLATE_NOOP3("Quillmere", "read received", "32777")},
    {32778, QT_TRANSLATE_NOOP3("Quillmere", "create", "32778")},
    {32779, QT_TRANSLATE_NOOP3("Quillmere", "mailslot", "32779")},
    {32780, QT_TRANSLATE_NOOP3("Quillmere", "a message", "32780")},
    // Compose and received-message windows.
    {32781, QT_TRANSLATE_NOOP3("Quillmere", "Send", "32781")},
    {32782, QT_TRANSLATE_NOOP3("Quillmere", "Forget", "32782")},
    {32783, QT_TRANSLATE_NOOP3("Quillmere", "New message", "32783")},
    {32784, QT_TRANSLATE_NOOP3("Quillmere", "To:", "32784")},
    {32785, QT_TRANSLATE_NOOP3("Quillmere", "\nSend later, after:", "32785")},
    {32786, QT_TRANSLATE_NOOP3("Quillmere", "notify me when received.", "32786")},
    {32787, QT_TRANSLATE_NOOP3("Quillmere", "notify me when read.", "32787")},
    {32789, QT_TRANSLATE_NOOP3("Quillmere", "From:", "32789")},
    {32790, QT_TRANSLATE_NOOP3("Quillmere", "OK", "32790")},
    {32791, QT_TRANSLATE_NOOP3("Quillmere", "Write answer", "32791")},
    {32792, QT_TRANSLATE_NOOP3("Quillmere", "About Quillmere", "32792")},
    {32793, QT_TRANSLATE_NOOP3("Quillmere", "Quillmere version", "32793")},
    {32794, QT_TRANSLATE_NOOP3("Quillmere", "Common chat", "32794")},
    {32795, QT_TRANSLATE_NOOP3("Quillmere", "Exit", "32795")},
    {32796, QT_TRANSLATE_NOOP3("Quillmere", "Messages for current day", "32796")},
    {32797, QT_TRANSLATE_NOOP3("Quillmere", "Choose the date and click OK:", "32797")},
    // Preferences: page titles, labels and check boxes.
    {32798, QT_TRANSLATE_NOOP3("Quillmere", "Personal info", "32798")},
    {32799, QT_TRANSLATE_NOOP3("Quillmere", "Nickname:", "32799")},
    {32800, QT_TRANSLATE_NOOP3("Quillmere", "Real name:", "32800")},
    {32801, QT_TRANSLATE_NOOP3("Quillmere", "Department:", "32801")},
    {32802, QT_TRANSLATE_NOOP3("Quillmere", "Job title:", "32802")},
    {32803, QT_TRANSLATE_NOOP3("Quillmere", "Room:", "32803")},
    {32804, QT_TRANSLATE_NOOP3("Quillmere", "Phone:", "32804")},
    {32805, QT_TRANSLATE_NOOP3("Quillmere", "Quillmere version:", "32805")},
    {32806, QT_TRANSLATE_NOOP3("Quillmere", "Computer name:", "32806")},
    {32807, QT_TRANSLATE_NOOP3("Quillmere", "Do not show my computer name in info.", "32807")},
    {32808, QT_TRANSLATE_NOOP3("Quillmere", "General preferences", "32808")},
    {32809, QT_TRANSLATE_NOOP3("Quillmere", "Start Quillmere when I log in", "32809")},
    {32810, QT_TRANSLATE_NOOP3("Quillmere", "Always start in system tray only (not visible window).", "32810")},
    {32811, QT_TRANSLATE_NOOP3("Quillmere", "Move Quillmere to tray when you work with another task more than (seconds):", "32811")},
    {32812, QT_TRANSLATE_NOOP3("Quillmere", "Always on top.", "32812")},
    {32813, QT_TRANSLATE_NOOP3("Quillmere", "Don't show new messages on the screen (only flash icon):", "32813")},
    {32814, QT_TRANSLATE_NOOP3("Quillmere", "... always.", "32814")},
    {32815, QT_TRANSLATE_NOOP3("Quillmere", "... when status AWAY.", "32815")},
    {32816, QT_TRANSLATE_NOOP3("Quillmere", "... when status BUSY.", "32816")},
    {32817, QT_TRANSLATE_NOOP3("Quillmere", "Set \"AWAY\" while screensaver running.", "32817")},
    {32818, QT_TRANSLATE_NOOP3("Quillmere", "Include text of original message into reply.", "32818")},
    {32819, QT_TRANSLATE_NOOP3("Quillmere", "Show received messages by using a single window.", "32819")},
    {32820, QT_TRANSLATE_NOOP3("Quillmere", "Show me in my user list.", "32820")},
    {32821, QT_TRANSLATE_NOOP3("Quillmere", "Do not save messages in archive.", "32821")},
    {32822, QT_TRANSLATE_NOOP3("Quillmere", "Sound", "32822")},
    {32823, QT_TRANSLATE_NOOP3("Quillmere", "Incoming message", "32823")},
    {32824, QT_TRANSLATE_NOOP3("Quillmere", "User joins", "32824")},
    {32825, QT_TRANSLATE_NOOP3("Quillmere", "User leaves", "32825")},
    {32826, QT_TRANSLATE_NOOP3("Quillmere", "Test", "32826")},
    {32827, QT_TRANSLATE_NOOP3("Quillmere", "No Sound", "32827")},
    {32828, QT_TRANSLATE_NOOP3("Quillmere", "System beep", "32828")},
    {32829, QT_TRANSLATE_NOOP3("Quillmere", "Sound file", "32829")},
    {32830, QT_TRANSLATE_NOOP3("Quillmere", "Usually notify me when received.", "32830")},
    {32831, QT_TRANSLATE_NOOP3("Quillmere", "Usually notify me when read.", "32831")},
    {32832, QT_TRANSLATE_NOOP3("Quillmere", "Update and Administration", "32832")},
    {32833, QT_TRANSLATE_NOOP3("Quillmere", "On this tab administrator can point the path to directory where Quillmere can find configuration files and new version of program.", "32833")},
    {32834, QT_TRANSLATE_NOOP3("Quillmere", "\nPath for update and configuration files:", "32834")},
    {32835, QT_TRANSLATE_NOOP3("Quillmere", "Check for new version at startup.", "32835")},
    {32836, QT_TRANSLATE_NOOP3("Quillmere", "Update NOW!", "32836")},
    {32837, QT_TRANSLATE_NOOP3("Quillmere", "Appearance", "32837")},
    {32838, QT_TRANSLATE_NOOP3("Quillmere", "Window BG", "32838")},
    {32839, QT_TRANSLATE_NOOP3("Quillmere", "Text color", "32839")},
    {32840, QT_TRANSLATE_NOOP3("Quillmere", "Back- ground", "32840")},
    {32841, QT_TRANSLATE_NOOP3("Quillmere", "Main window:", "32841")},
    {32842, QT_TRANSLATE_NOOP3("Quillmere", "New messages:", "32842")},
    {32843, QT_TRANSLATE_NOOP3("Quillmere", "Received messages:", "32843")},
    {32844, QT_TRANSLATE_NOOP3("Quillmere", "Archive of messages:", "32844")},
    {32845, QT_TRANSLATE_NOOP3("Quillmere", "Suspended messages:", "32845")},
    {32846, QT_TRANSLATE_NOOP3("Quillmere", "Common chat:", "32846")},
    {32847, QT_TRANSLATE_NOOP3("Quillmere", "Click on box to change color", "32847")},
    {32848, QT_TRANSLATE_NOOP3("Quillmere", "Show lines.", "32848")},
    {32849, QT_TRANSLATE_NOOP3("Quillmere", "Show +/- boxes.", "32849")},
    {32850, QT_TRANSLATE_NOOP3("Quillmere", "Single-click to expand.", "32850")},
    {32851, QT_TRANSLATE_NOOP3("Quillmere", "Hot tracking.", "32851")},
    {32852, QT_TRANSLATE_NOOP3("Quillmere", "Logs", "32852")},
    {32853, QT_TRANSLATE_NOOP3("Quillmere", "Save chat messages to the text file:", "32853")},
    {32854, QT_TRANSLATE_NOOP3("Quillmere", "Save normal messages to the text file:", "32854")},
    {32855, QT_TRANSLATE_NOOP3("Quillmere", "Language", "32855")},
    {32861, QT_TRANSLATE_NOOP3("Quillmere", "Info about user", "32861")},
    {32862, QT_TRANSLATE_NOOP3("Quillmere", "Choose font for messages:", "32862")},
    {32863, QT_TRANSLATE_NOOP3("Quillmere", "Credits", "32863")},
    // The credits scroller: lines separated by '|'. A translation adds its translators here.
    {32864, QT_TRANSLATE_NOOP3("Quillmere", "Quillmere|LAN messenger||Brindle's Application||Program|The Quillmere developers||"
             "English texts|The Quillmere developers", "32864")},
    // The language's own name, read by the language page from every module it lists.
    {32867, QT_TRANSLATE_NOOP3("Quillmere", "English", "32867")},
    {57344, QT_TRANSLATE_NOOP3("Quillmere", "Quillmere", "57344")},
    {57347, QT_TRANSLATE_NOOP3("Quillmere", "All", "57347")},
    {57348, QT_TRANSLATE_NOOP3("Quillmere", " Status: Online", "57348")},
    {57349, QT_TRANSLATE_NOOP3("Quillmere", " Status: Busy", "57349")},
    {57350, QT_TRANSLATE_NOOP3("Quillmere", " Status: Away", "57350")},
    {57351, QT_TRANSLATE_NOOP3("Quillmere", "Couldn't update Quillmere.\nCheck for new version at startup was DISABLED. You can set it on again in Quillmere preferences.", "57351")},
    {57352, QT_TRANSLATE_NOOP3("Quillmere", "New version of Quillmere has been detected. Do you want update Quillmere now?", "57352")},
    {57353, QT_TRANSLATE_NOOP3("Quillmere", "New group", "57353")},
    {57354, QT_TRANSLATE_NOOP3("Quillmere", "You can't create group with name 'All' or 'Default'", "57354")},
    {57356, QT_TRANSLATE_NOOP3("Quillmere", "Messages for ", "57356")},
    {57357, QT_TRANSLATE_NOOP3("Quillmere", "Time", "57357")},
    {57358, QT_TRANSLATE_NOOP3("Quillmere", "From", "57358")},
    {57359, QT_TRANSLATE_NOOP3("Quillmere", "To", "57359")},
    {57360, QT_TRANSLATE_NOOP3("Quillmere", "Message", "57360")},
    {57361, QT_TRANSLATE_NOOP3("Quillmere", "Quillmere preferences", "57361")},
    {57362, QT_TRANSLATE_NOOP3("Quillmere", "Information disabled by user", "57362")},
    {57363, QT_TRANSLATE_NOOP3("Quillmere", "Now keeping messages in archive is ON.", "57363")},
    {57364, QT_TRANSLATE_NOOP3("Quillmere", "Keeping messages in archive disabled by user.", "57364")},
    {57365, QT_TRANSLATE_NOOP3("Quillmere", "You already have last version of Quillmere.\n", "57365")},
    {57366, QT_TRANSLATE_NOOP3("Quillmere", "Couldn't find qmupdate", "57366")},
    {57367, QT_TRANSLATE_NOOP3("Quillmere", "No audio output found.", "57367")},
    {57368, QT_TRANSLATE_NOOP3("Quillmere", "Received new message ", "57368")},
    {57369, QT_TRANSLATE_NOOP3("Quillmere", "(Offline. Send later)", "57369")},
    {57370, QT_TRANSLATE_NOOP3("Quillmere", "Your message successfully received by ", "57370")},
    {57371, QT_TRANSLATE_NOOP3("Quillmere", "Your message was read by ", "57371")},
    {57372, QT_TRANSLATE_NOOP3("Quillmere", "Couldn't create messages database.\nOption of keeping messages in the archive will be disable.", "57372")},
    {57373, QT_TRANSLATE_NOOP3("Quillmere", "(Maximum 300 characters)", "57373")},
    {57374, QT_TRANSLATE_NOOP3("Quillmere", "Suspended messages", "57374")},
    {57375, QT_TRANSLATE_NOOP3("Quillmere", "Time to send", "57375")},
    // Shared with the update program, which reads them from the same language module.
    {57376, QT_TRANSLATE_NOOP3("Quillmere", "- search for new versions", "57376")},
    {57377, QT_TRANSLATE_NOOP3("Quillmere", "- shut down the Quillmere", "57377")},
    {57378, QT_TRANSLATE_NOOP3("Quillmere", "- copy new files", "57378")},
    {57379, QT_TRANSLATE_NOOP3("Quillmere", "Update Quillmere", "57379")},
    {57380, QT_TRANSLATE_NOOP3("Quillmere", "Cancel", "57380")},
    // Main window: a desktop without a tray, and the About box's own lines.
    {57381, QT_TRANSLATE_NOOP3("Quillmere", "This desktop has no system tray. Closing the main window minimizes it; choose Exit in the menu to end Quillmere.", "57381")},
    {57382, QT_TRANSLATE_NOOP3("Quillmere", "A messenger for the people of one office network.", "57382")},
    {57383, QT_TRANSLATE_NOOP3("Quillmere", "Product page", "57383")},
    // Asking before a group goes, the help page's place, desktop notifications.
    {57384, QT_TRANSLATE_NOOP3("Quillmere", "Delete the group \"%s\" and everybody in it?", "57384")},
    {57385, QT_TRANSLATE_NOOP3("Quillmere", "The help page could not be opened. You find it here:\n%s", "57385")},
    {57386, QT_TRANSLATE_NOOP3("Quillmere", "Show desktop notifications for new messages and chat lines.", "57386")},
    {57387, QT_TRANSLATE_NOOP3("Quillmere", "Open", "57387")},
    {57388, QT_TRANSLATE_NOOP3("Quillmere", "Reply", "57388")},
    // "Update NOW!" when nothing can be offered, and a shared groups file that cannot be read.
    {57389, QT_TRANSLATE_NOOP3("Quillmere", "No new version of Quillmere is published in %s", "57389")},
    {57390, QT_TRANSLATE_NOOP3("Quillmere", "Couldn't read the update path %s", "57390")},
    {57391, QT_TRANSLATE_NOOP3("Quillmere", "Couldn't read the administrator's groups from %s", "57391")},
    {61205, QT_TRANSLATE_NOOP3("Quillmere", "Error reading socket", "61205")},
    {61206, QT_TRANSLATE_NOOP3("Quillmere", "Failed to create the socket. You will see users from your local workgroup only.", "61206")},
    {61207, QT_TRANSLATE_NOOP3("Quillmere", "Sorry, couldn't save the message to send later.", "61207")},
    {61208, QT_TRANSLATE_NOOP3("Quillmere", "Couldn't send the message. It will be send as soon as user is online.", "61208")},
    {61209, QT_TRANSLATE_NOOP3("Quillmere", "Couldn't send a file to the current user!", "61209")},
    {61211, QT_TRANSLATE_NOOP3("Quillmere", "File %s was send to %s", "61211")},
    {61214, QT_TRANSLATE_NOOP3("Quillmere", "Couldn't receive the file %s from %s", "61214")},
    {61215, QT_TRANSLATE_NOOP3("Quillmere", "Do you want to receive the file %s from %s?", "61215")},
    {61216, QT_TRANSLATE_NOOP3("Quillmere", "This file is too big to send.", "61216")},
    {61217, QT_TRANSLATE_NOOP3("Quillmere", "Default", "61217")},
    {61218, QT_TRANSLATE_NOOP3("Quillmere", "joined the chat", "61218")},
    {61219, QT_TRANSLATE_NOOP3("Quillmere", "exited from chat", "61219")},
    // Progress of a file transfer.
    {61240, QT_TRANSLATE_NOOP3("Quillmere", "Sending %s to %s", "61240")},
    {61241, QT_TRANSLATE_NOOP3("Quillmere", "Receiving %s from %s", "61241")},
    // The viewers' search across all days and deleting a waiting message.
    {61300, QT_TRANSLATE_NOOP3("Quillmere", "Find in all days:", "61300")},
    {61301, QT_TRANSLATE_NOOP3("Quillmere", "Find", "61301")},
    {61302, QT_TRANSLATE_NOOP3("Quillmere", "Messages containing ", "61302")},
    {61303, QT_TRANSLATE_NOOP3("Quillmere", " (only the newest)", "61303")},
    {61304, QT_TRANSLATE_NOOP3("Quillmere", "Delete", "61304")},
    {61305, QT_TRANSLATE_NOOP3("Quillmere", "Delete the selected message? It will not be sent.", "61305")},
    {61306, QT_TRANSLATE_NOOP3("Quillmere", "This message has been sent already.", "61306")},
};

constexpr bool sortedById()
{
    for (size_t i = 1; i < std::size(kStrings); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    return true;
}
static_assert(sortedById(), "string table must be sorted by id, without duplicates");

constexpr bool disambiguationIsId()
{
    for (const Entry& e : kStrings) {
        int n = 0;
        const char* d = e.src.disambiguation;
        for (; *d >= '0' && *d <= '9'; ++d)
            n = n * 10 + (*d - '0');
        if (*d != '\0' || n != e.id)
            return false;
    }
    return true;
}
static_assert(disambiguationIsId(), "each string's disambiguation must be its id");

const Entry* lookup(int id)
{
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const Entry& e, int v) { return e.id < v; });
    return (it != std::end(kStrings) && it->id == id) ? it : nullptr;
}

} // namespace

namespace StringTable {

QString english(int id)
{
    const Entry* e = lookup(id);
    return e ? QString::fromUtf8(e->src.text) : QString();
}

const char* source(int id)
{
    const Entry* e = lookup(id);
    return e ? e->src.text : "";
}

QList<int> ids()
{
    QList<int> out;
    for (const Entry& e : kStrings)
        out.append(e.id);
    return out;
}

} // namespace StringTable
