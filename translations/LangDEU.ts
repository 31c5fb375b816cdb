<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Quillmere</name>
    <message>
        <source>Couldn't</source>
        <comment>32775</comment>
        <translation>Fehler beim</translation>
    </message>
    <message>
        <source>send</source>
        <comment>32776</comment>
        <translation>Senden</translation>
    </message>
    <message>
        <source>read received</source>
        <comment>32777</comment>
        <translation>Lesen</translation>
    </message>
    <message>
        <source>create</source>
        <comment>32778</comment>
        <translation>Erstellen</translation>
    </message>
    <message>
        <source>mailslot</source>
        <comment>32779</comment>
        <translation>des Mailslots</translation>
    </message>
    <message>
        <source>a message</source>
        <comment>32780</comment>
        <translation>einer Nachricht</translation>
    </message>
    <message>
        <source>Send</source>
        <comment>32781</comment>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Forget</source>
        <comment>32782</comment>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>New message</source>
        <comment>32783</comment>
        <translation>Neue Nachricht</translation>
    </message>
    <message>
        <source>To:</source>
        <comment>32784</comment>
        <translation>An:</translation>
    </message>
    <message>
        <source>
Send later, after:</source>
        <comment>32785</comment>
        <translation>
Später senden, nach:</translation>
    </message>
    <message>
        <source>notify me when received.</source>
        <comment>32786</comment>
        <translation>bei Empfang benachrichtigen.</translation>
    </message>
    <message>
        <source>notify me when read.</source>
        <comment>32787</comment>
        <translation>beim Lesen benachrichtigen.</translation>
    </message>
    <message>
        <source>From:</source>
        <comment>32789</comment>
        <translation>Von:</translation>
    </message>
    <message>
        <source>OK</source>
        <comment>32790</comment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Write answer</source>
        <comment>32791</comment>
        <translation>Antworten</translation>
    </message>
    <message>
        <source>About Quillmere</source>
        <comment>32792</comment>
        <translation>Über Quillmere</translation>
    </message>
    <message>
        <source>Quillmere version</source>
        <comment>32793</comment>
        <translation>Quillmere-Version</translation>
    </message>
    <message>
        <source>Common chat</source>
        <comment>32794</comment>
        <translation>Gemeinsamer Chat</translation>
    </message>
    <message>
        <source>Exit</source>
        <comment>32795</comment>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Messages for current day</source>
        <comment>32796</comment>
        <translation>Nachrichten des heutigen Tages</translation>
    </message>
    <message>
        <source>Choose the date and click OK:</source>
        <comment>32797</comment>
        <translation>Datum wählen und auf OK klicken:</translation>
    </message>
    <message>
        <source>Personal info</source>
        <comment>32798</comment>
        <translation>Persönliche Angaben</translation>
    </message>
    <message>
        <source>Nickname:</source>
        <comment>32799</comment>
        <translation>Spitzname:</translation>
    </message>
    <message>
        <source>Real name:</source>
        <comment>32800</comment>
        <translation>Vollständiger Name:</translation>
    </message>
    <message>
        <source>Department:</source>
        <comment>32801</comment>
        <translation>Abteilung:</translation>
    </message>
    <message>
        <source>Job title:</source>
        <comment>32802</comment>
        <translation>Position:</translation>
    </message>
    <message>
        <source>Room:</source>
        <comment>32803</comment>
        <translation>Raum:</translation>
    </message>
    <message>
        <source>Phone:</source>
        <comment>32804</comment>
        <translation>Telefon:</translation>
    </message>
    <message>
        <source>Quillmere version:</source>
        <comment>32805</comment>
        <translation>Quillmere-Version:</translation>
    </message>
    <message>
        <source>Computer name:</source>
        <comment>32806</comment>
        <translation>Computername:</translation>
    </message>
    <message>
        <source>Do not show my computer name in info.</source>
        <comment>32807</comment>
        <translation>Meinen Computernamen in den Angaben nicht zeigen.</translation>
    </message>
    <message>
        <source>General preferences</source>
        <comment>32808</comment>
        <translation>Allgemeine Einstellungen</translation>
    </message>
    <message>
        <source>Start Quillmere when I log in</source>
        <comment>32809</comment>
        <translation>Quillmere bei der Anmeldung starten</translation>
    </message>
    <message>
        <source>Always start in system tray only (not visible window).</source>
        <comment>32810</comment>
        <translation>Immer nur im Infobereich starten (Fenster unsichtbar).</translation>
    </message>
    <message>
        <source>Move Quillmere to tray when you work with another task more than (seconds):</source>
        <comment>32811</comment>
        <translation>Quillmere in den Infobereich verschieben, wenn eine andere Anwendung länger aktiv ist als (Sekunden):</translation>
    </message>
    <message>
        <source>Always on top.</source>
        <comment>32812</comment>
        <translation>Immer im Vordergrund.</translation>
    </message>
    <message>
        <source>Don't show new messages on the screen (only flash icon):</source>
        <comment>32813</comment>
        <translation>Neue Nachrichten nicht auf dem Bildschirm zeigen (nur Symbol blinkt):</translation>
    </message>
    <message>
        <source>... always.</source>
        <comment>32814</comment>
        <translation>... immer.</translation>
    </message>
    <message>
        <source>... when status AWAY.</source>
        <comment>32815</comment>
        <translation>... im Status ABWESEND.</translation>
    </message>
    <message>
        <source>... when status BUSY.</source>
        <comment>32816</comment>
        <translation>... im Status BESCHÄFTIGT.</translation>
    </message>
    <message>
        <source>Set "AWAY" while screensaver running.</source>
        <comment>32817</comment>
        <translation>"ABWESEND" setzen, solange der Bildschirmschoner läuft.</translation>
    </message>
    <message>
        <source>Include text of original message into reply.</source>
        <comment>32818</comment>
        <translation>Text der ursprünglichen Nachricht in die Antwort übernehmen.</translation>
    </message>
    <message>
        <source>Show received messages by using a single window.</source>
        <comment>32819</comment>
        <translation>Empfangene Nachrichten in einem einzigen Fenster zeigen.</translation>
    </message>
    <message>
        <source>Show me in my user list.</source>
        <comment>32820</comment>
        <translation>Mich in meiner Benutzerliste zeigen.</translation>
    </message>
    <message>
        <source>Do not save messages in archive.</source>
        <comment>32821</comment>
        <translation>Nachrichten nicht im Archiv speichern.</translation>
    </message>
    <message>
        <source>Sound</source>
        <comment>32822</comment>
        <translation>Klang</translation>
    </message>
    <message>
        <source>Incoming message</source>
        <comment>32823</comment>
        <translation>Eingehende Nachricht</translation>
    </message>
    <message>
        <source>User joins</source>
        <comment>32824</comment>
        <translation>Benutzer kommt</translation>
    </message>
    <message>
        <source>User leaves</source>
        <comment>32825</comment>
        <translation>Benutzer geht</translation>
    </message>
    <message>
        <source>Test</source>
        <comment>32826</comment>
        <translation>Test</translation>
    </message>
    <message>
        <source>No Sound</source>
        <comment>32827</comment>
        <translation>Kein Klang</translation>
    </message>
    <message>
        <source>System beep</source>
        <comment>32828</comment>
        <translation>Systemton</translation>
    </message>
    <message>
        <source>Sound file</source>
        <comment>32829</comment>
        <translation>Sounddatei</translation>
    </message>
    <message>
        <source>Usually notify me when received.</source>
        <comment>32830</comment>
        <translation>Standardmäßig bei Empfang benachrichtigen.</translation>
    </message>
    <message>
        <source>Usually notify me when read.</source>
        <comment>32831</comment>
        <translation>Standardmäßig beim Lesen benachrichtigen.</translation>
    </message>
    <message>
        <source>Update and Administration</source>
        <comment>32832</comment>
        <translation>Aktualisierung und Verwaltung</translation>
    </message>
    <message>
        <source>On this tab administrator can point the path to directory where Quillmere can find configuration files and new version of program.</source>
        <comment>32833</comment>
        <translation>Hier kann der Administrator das Verzeichnis angeben, in dem Quillmere Konfigurationsdateien und neue Programmversionen findet.</translation>
    </message>
    <message>
        <source>
Path for update and configuration files:</source>
        <comment>32834</comment>
        <translation>
Pfad für Aktualisierung und Konfigurationsdateien:</translation>
    </message>
    <message>
        <source>Check for new version at startup.</source>
        <comment>32835</comment>
        <translation>Beim Start nach neuer Version suchen.</translation>
    </message>
    <message>
        <source>Update NOW!</source>
        <comment>32836</comment>
        <translation>Jetzt aktualisieren!</translation>
    </message>
    <message>
        <source>Appearance</source>
        <comment>32837</comment>
        <translation>Darstellung</translation>
    </message>
    <message>
        <source>Window BG</source>
        <comment>32838</comment>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Text color</source>
        <comment>32839</comment>
        <translation>Textfarbe</translation>
    </message>
    <message>
        <source>Back- ground</source>
        <comment>32840</comment>
        <translation>Hinter- grund</translation>
    </message>
    <message>
        <source>Main window:</source>
        <comment>32841</comment>
        <translation>Hauptfenster:</translation>
    </message>
    <message>
        <source>New messages:</source>
        <comment>32842</comment>
        <translation>Neue Nachrichten:</translation>
    </message>
    <message>
        <source>Received messages:</source>
        <comment>32843</comment>
        <translation>Empfangene Nachrichten:</translation>
    </message>
    <message>
        <source>Archive of messages:</source>
        <comment>32844</comment>
        <translation>Nachrichtenarchiv:</translation>
    </message>
    <message>
        <source>Suspended messages:</source>
        <comment>32845</comment>
        <translation>Zurückgestellte Nachrichten:</translation>
    </message>
    <message>
        <source>Common chat:</source>
        <comment>32846</comment>
        <translation>Gemeinsamer Chat:</translation>
    </message>
    <message>
        <source>Click on box to change color</source>
        <comment>32847</comment>
        <translation>Zum Ändern der Farbe auf das Feld klicken</translation>
    </message>
    <message>
        <source>Show lines.</source>
        <comment>32848</comment>
        <translation>Linien zeigen.</translation>
    </message>
    <message>
        <source>Show +/- boxes.</source>
        <comment>32849</comment>
        <translation>+/- Felder zeigen.</translation>
    </message>
    <message>
        <source>Single-click to expand.</source>
        <comment>32850</comment>
        <translation>Mit einem Klick aufklappen.</translation>
    </message>
    <message>
        <source>Hot tracking.</source>
        <comment>32851</comment>
        <translation>Hervorheben unter dem Mauszeiger.</translation>
    </message>
    <message>
        <source>Logs</source>
        <comment>32852</comment>
        <translation>Protokolle</translation>
    </message>
    <message>
        <source>Save chat messages to the text file:</source>
        <comment>32853</comment>
        <translation>Chatnachrichten in Textdatei speichern:</translation>
    </message>
    <message>
        <source>Save normal messages to the text file:</source>
        <comment>32854</comment>
        <translation>Normale Nachrichten in Textdatei speichern:</translation>
    </message>
    <message>
        <source>Language</source>
        <comment>32855</comment>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Info about user</source>
        <comment>32861</comment>
        <translation>Angaben zum Benutzer</translation>
    </message>
    <message>
        <source>Choose font for messages:</source>
        <comment>32862</comment>
        <translation>Schrift für Nachrichten wählen:</translation>
    </message>
    <message>
        <source>Credits</source>
        <comment>32863</comment>
        <translation>Mitwirkende</translation>
    </message>
    <message>
        <source>Quillmere|LAN messenger||Brindle's Application||Program|The Quillmere developers||English texts|The Quillmere developers</source>
        <comment>32864</comment>
        <translation>Quillmere|LAN-Messenger||Brindle's Application||Programm|Die Quillmere-Entwickler||Deutsche Texte|Die Quillmere-Entwickler</translation>
    </message>
    <message>
        <source>English</source>
        <comment>32867</comment>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Quillmere</source>
        <comment>57344</comment>
        <translation>Quillmere</translation>
    </message>
    <message>
        <source>All</source>
        <comment>57347</comment>
        <translation>Alle</translation>
    </message>
    <message>
        <source> Status: Online</source>
        <comment>57348</comment>
        <translation> Status: Online</translation>
    </message>
    <message>
        <source> Status: Busy</source>
        <comment>57349</comment>
        <translation> Status: Beschäftigt</translation>
    </message>
    <message>
        <source> Status: Away</source>
        <comment>57350</comment>
        <translation> Status: Abwesend</translation>
    </message>
    <message>
        <source>Couldn't update Quillmere.
Check for new version at startup was DISABLED. You can set it on again in Quillmere preferences.</source>
        <comment>57351</comment>
        <translation>Quillmere konnte nicht aktualisiert werden.
Die Suche nach neuen Versionen beim Start wurde ABGESCHALTET. Sie können sie in den Quillmere-Einstellungen wieder einschalten.</translation>
    </message>
    <message>
        <source>New version of Quillmere has been detected. Do you want update Quillmere now?</source>
        <comment>57352</comment>
        <translation>Eine neue Version von Quillmere wurde gefunden. Möchten Sie Quillmere jetzt aktualisieren?</translation>
    </message>
    <message>
        <source>New group</source>
        <comment>57353</comment>
        <translation>Neue Gruppe</translation>
    </message>
    <message>
        <source>You can't create group with name 'All' or 'Default'</source>
        <comment>57354</comment>
        <translation>Eine Gruppe darf nicht 'All' oder 'Default' heißen</translation>
    </message>
    <message>
        <source>Messages for </source>
        <comment>57356</comment>
        <translation>Nachrichten vom </translation>
    </message>
    <message>
        <source>Time</source>
        <comment>57357</comment>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>From</source>
        <comment>57358</comment>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <comment>57359</comment>
        <translation>An</translation>
    </message>
    <message>
        <source>Message</source>
        <comment>57360</comment>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>Quillmere preferences</source>
        <comment>57361</comment>
        <translation>Quillmere-Einstellungen</translation>
    </message>
    <message>
        <source>Information disabled by user</source>
        <comment>57362</comment>
        <translation>Vom Benutzer nicht freigegeben</translation>
    </message>
    <message>
        <source>Now keeping messages in archive is ON.</source>
        <comment>57363</comment>
        <translation>Nachrichten werden jetzt im Archiv gespeichert.</translation>
    </message>
    <message>
        <source>Keeping messages in archive disabled by user.</source>
        <comment>57364</comment>
        <translation>Speichern von Nachrichten im Archiv vom Benutzer abgeschaltet.</translation>
    </message>
    <message>
        <source>You already have last version of Quillmere.
</source>
        <comment>57365</comment>
        <translation>Sie haben bereits die neueste Version von Quillmere.
</translation>
    </message>
    <message>
        <source>Couldn't find qmupdate</source>
        <comment>57366</comment>
        <translation>qmupdate wurde nicht gefunden</translation>
    </message>
    <message>
        <source>No audio output found.</source>
        <comment>57367</comment>
        <translation>Kein Audioausgang gefunden.</translation>
    </message>
    <message>
        <source>Received new message </source>
        <comment>57368</comment>
        <translation>Neue Nachricht empfangen </translation>
    </message>
    <message>
        <source>(Offline. Send later)</source>
        <comment>57369</comment>
        <translation>(Offline. Wird später gesendet)</translation>
    </message>
    <message>
        <source>Your message successfully received by </source>
        <comment>57370</comment>
        <translation>Ihre Nachricht wurde empfangen von </translation>
    </message>
    <message>
        <source>Your message was read by </source>
        <comment>57371</comment>
        <translation>Ihre Nachricht wurde gelesen von </translation>
    </message>
    <message>
        <source>Couldn't create messages database.
Option of keeping messages in the archive will be disable.</source>
        <comment>57372</comment>
        <translation>Die Nachrichtendatenbank konnte nicht angelegt werden.
Nachrichten werden nicht im Archiv gespeichert.</translation>
    </message>
    <message>
        <source>(Maximum 300 characters)</source>
        <comment>57373</comment>
        <translation>(Höchstens 300 Zeichen)</translation>
    </message>
    <message>
        <source>Suspended messages</source>
        <comment>57374</comment>
        <translation>Zurückgestellte Nachrichten</translation>
    </message>
    <message>
        <source>Time to send</source>
        <comment>57375</comment>
        <translation>Sendezeit</translation>
    </message>
    <message>
        <source>- search for new versions</source>
        <comment>57376</comment>
        <translation>- nach neuen Versionen suchen</translation>
    </message>
    <message>
        <source>- shut down the Quillmere</source>
        <comment>57377</comment>
        <translation>- Quillmere beenden</translation>
    </message>
    <message>
        <source>- copy new files</source>
        <comment>57378</comment>
        <translation>- neue Dateien kopieren</translation>
    </message>
    <message>
        <source>Update Quillmere</source>
        <comment>57379</comment>
        <translation>Quillmere aktualisieren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>57380</comment>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>This desktop has no system tray. Closing the main window minimizes it; choose Exit in the menu to end Quillmere.</source>
        <comment>57381</comment>
        <translation>Diese Arbeitsoberfläche hat keinen Infobereich. Das Schließen des Hauptfensters minimiert es; Quillmere wird mit „Beenden“ im Menü beendet.</translation>
    </message>
    <message>
        <source>A messenger for the people of one office network.</source>
        <comment>57382</comment>
        <translation>Ein Messenger für die Menschen eines Büronetzes.</translation>
    </message>
    <message>
        <source>Product page</source>
        <comment>57383</comment>
        <translation>Produktseite</translation>
    </message>
    <message>
        <source>Delete the group &quot;%s&quot; and everybody in it?</source>
        <comment>57384</comment>
        <translation>Die Gruppe „%s“ mit allen Personen darin löschen?</translation>
    </message>
    <message>
        <source>The help page could not be opened. You find it here:
%s</source>
        <comment>57385</comment>
        <translation>Die Hilfeseite konnte nicht geöffnet werden. Sie liegt hier:
%s</translation>
    </message>
    <message>
        <source>Show desktop notifications for new messages and chat lines.</source>
        <comment>57386</comment>
        <translation>Desktop-Benachrichtigungen für neue Nachrichten und Chatzeilen anzeigen.</translation>
    </message>
    <message>
        <source>Open</source>
        <comment>57387</comment>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Reply</source>
        <comment>57388</comment>
        <translation>Antworten</translation>
    </message>
    <message>
        <source>No new version of Quillmere is published in %s</source>
        <comment>57389</comment>
        <translation>In %s ist keine neue Version von Quillmere veröffentlicht</translation>
    </message>
    <message>
        <source>Couldn't read the update path %s</source>
        <comment>57390</comment>
        <translation>Der Aktualisierungspfad %s konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>Couldn't read the administrator's groups from %s</source>
        <comment>57391</comment>
        <translation>Die Gruppen des Administrators konnten nicht aus %s gelesen werden</translation>
    </message>
    <message>
        <source>Quillmere did not end, so nothing was replaced. Close Quillmere and start the update again.</source>
        <comment>5</comment>
        <translation>Quillmere wurde nicht beendet, daher wurde nichts ersetzt. Beenden Sie Quillmere und starten Sie die Aktualisierung erneut.</translation>
    </message>
    <message>
        <source>Couldn't start %s. The old version was put back in place.</source>
        <comment>6</comment>
        <translation>%s konnte nicht gestartet werden. Die alte Version wurde wiederhergestellt.</translation>
    </message>
    <message>
        <source>Version %s → %s</source>
        <comment>7</comment>
        <translation>Version %s → %s</translation>
    </message>
    <message>
        <source>Couldn't take the lock %s, so nothing was updated.</source>
        <comment>8</comment>
        <translation>Die Sperre %s konnte nicht gesetzt werden, daher wurde nichts aktualisiert.</translation>
    </message>
    <message>
        <source>Error reading socket</source>
        <comment>61205</comment>
        <translation>Fehler beim Lesen vom Socket</translation>
    </message>
    <message>
        <source>Failed to create the socket. You will see users from your local workgroup only.</source>
        <comment>61206</comment>
        <translation>Der Socket konnte nicht angelegt werden. Sie sehen nur die Benutzer Ihrer lokalen Arbeitsgruppe.</translation>
    </message>
    <message>
        <source>Sorry, couldn't save the message to send later.</source>
        <comment>61207</comment>
        <translation>Die Nachricht konnte leider nicht zum späteren Senden gespeichert werden.</translation>
    </message>
    <message>
        <source>Couldn't send the message. It will be send as soon as user is online.</source>
        <comment>61208</comment>
        <translation>Die Nachricht konnte nicht gesendet werden. Sie wird gesendet, sobald der Benutzer online ist.</translation>
    </message>
    <message>
        <source>Couldn't send a file to the current user!</source>
        <comment>61209</comment>
        <translation>Dem ausgewählten Benutzer konnte keine Datei gesendet werden!</translation>
    </message>
    <message>
        <source>File %s was send to %s</source>
        <comment>61211</comment>
        <translation>Die Datei %s wurde an %s gesendet</translation>
    </message>
    <message>
        <source>Couldn't receive the file %s from %s</source>
        <comment>61214</comment>
        <translation>Die Datei %s von %s konnte nicht empfangen werden</translation>
    </message>
    <message>
        <source>Do you want to receive the file %s from %s?</source>
        <comment>61215</comment>
        <translation>Möchten Sie die Datei %s von %s empfangen?</translation>
    </message>
    <message>
        <source>This file is too big to send.</source>
        <comment>61216</comment>
        <translation>Diese Datei ist zu groß zum Senden.</translation>
    </message>
    <message>
        <source>Default</source>
        <comment>61217</comment>
        <translation>Standard</translation>
    </message>
    <message>
        <source>joined the chat</source>
        <comment>61218</comment>
        <translation>ist dem Chat beigetreten</translation>
    </message>
    <message>
        <source>exited from chat</source>
        <comment>61219</comment>
        <translation>hat den Chat verlassen</translation>
    </message>
    <message>
        <source>Sending %s to %s</source>
        <comment>61240</comment>
        <translation>%s wird an %s gesendet</translation>
    </message>
    <message>
        <source>Receiving %s from %s</source>
        <comment>61241</comment>
        <translation>%s wird von %s empfangen</translation>
    </message>
    <message>
        <source>Find in all days:</source>
        <comment>61300</comment>
        <translation>In allen Tagen suchen:</translation>
    </message>
    <message>
        <source>Find</source>
        <comment>61301</comment>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Messages containing </source>
        <comment>61302</comment>
        <translation>Nachrichten mit </translation>
    </message>
    <message>
        <source> (only the newest)</source>
        <comment>61303</comment>
        <translation> (nur die neuesten)</translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>61304</comment>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Delete the selected message? It will not be sent.</source>
        <comment>61305</comment>
        <translation>Die ausgewählte Nachricht löschen? Sie wird nicht gesendet.</translation>
    </message>
    <message>
        <source>This message has been sent already.</source>
        <comment>61306</comment>
        <translation>Diese Nachricht wurde bereits gesendet.</translation>
    </message>
    <message>
        <source>I'm online</source>
        <comment>menu 32785</comment>
        <translation>Ich bin online</translation>
    </message>
    <message>
        <source>I'm busy</source>
        <comment>menu 32781</comment>
        <translation>Ich bin beschäftigt</translation>
    </message>
    <message>
        <source>I'm away</source>
        <comment>menu 32784</comment>
        <translation>Ich bin abwesend</translation>
    </message>
    <message>
        <source>Common chat</source>
        <comment>menu 33011</comment>
        <translation>Gemeinsamer Chat</translation>
    </message>
    <message>
        <source>Suspended messages</source>
        <comment>menu 33009</comment>
        <translation>Zurückgestellte Nachrichten</translation>
    </message>
    <message>
        <source>Archive of messages</source>
        <comment>menu 33003</comment>
        <translation>Nachrichtenarchiv</translation>
    </message>
    <message>
        <source>Show Quillmere</source>
        <comment>menu 32791</comment>
        <translation>Quillmere zeigen</translation>
    </message>
    <message>
        <source>Help</source>
        <comment>menu 57670</comment>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>About Quillmere</source>
        <comment>menu 57664</comment>
        <translation>Über Quillmere</translation>
    </message>
    <message>
        <source>Preferences</source>
        <comment>menu 33004</comment>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Exit</source>
        <comment>menu 57665</comment>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Add group</source>
        <comment>menu 32787</comment>
        <translation>Gruppe hinzufügen</translation>
    </message>
    <message>
        <source>Rename group</source>
        <comment>menu 32788</comment>
        <translation>Gruppe umbenennen</translation>
    </message>
    <message>
        <source>Delete group</source>
        <comment>menu 32789</comment>
        <translation>Gruppe löschen</translation>
    </message>
    <message>
        <source>Write to all</source>
        <comment>menu 33006</comment>
        <translation>An alle schreiben</translation>
    </message>
    <message>
        <source>Write to this group</source>
        <comment>menu 33007</comment>
        <translation>An diese Gruppe schreiben</translation>
    </message>
    <message>
        <source>Get info about user</source>
        <comment>menu 32790</comment>
        <translation>Angaben zum Benutzer abrufen</translation>
    </message>
    <message>
        <source>Delete user from group</source>
        <comment>menu 32789</comment>
        <translation>Benutzer aus der Gruppe entfernen</translation>
    </message>
    <message>
        <source>Write to current user</source>
        <comment>menu 33008</comment>
        <translation>An ausgewählten Benutzer schreiben</translation>
    </message>
    <message>
        <source>Send file</source>
        <comment>menu 33010</comment>
        <translation>Datei senden</translation>
    </message>
    <message>
        <source>Write to current group</source>
        <comment>menu 33007</comment>
        <translation>An ausgewählte Gruppe schreiben</translation>
    </message>
</context>
</TS>
