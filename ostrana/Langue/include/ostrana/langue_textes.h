// Every text Ostrana shows, one table of five strings per text (English, French, German,
// Spanish, Italian), picked by LangueAppli. Texts known only in English show the English
// string in every language. Item families are tables of entries, each entry five strings.
// Source text is UTF-8; every string also has a Windows-1252 form (ToWindows1252).
#pragma once

namespace ostrana {

using Texts5 = const char* const[5];


inline constexpr Texts5 MsgAttention = {"WARNING !", "ATTENTION !", "ACHTUNG !", "¡CUIDADO!", "ATTENZIONE !"};
inline constexpr Texts5 MsgErreur = {"ERROR !", "ERROR !", "ERROR !", "ERROR !", "ERROR !"};
inline constexpr Texts5 MsgAttente = {"WAIT !", "WAIT !", "WAIT !", "WAIT !", "WAIT !"};
inline constexpr Texts5 MsgInformation = {"INFORMATION", "INFORMATION", "INFORMATION", "INFORMATION", "INFORMATION"};
inline constexpr Texts5 MsgOui = {"Yes", "Oui", "Ja", "Si", "Sì"};
inline constexpr Texts5 MsgNon = {"No", "No", "No", "No", "No"};
inline constexpr Texts5 MsgAnnuler = {"Cancel", "Cancel", "Cancel", "Cancel", "Cancel"};
// The balloons of the number fields: a typed decimal mark in a field of whole numbers, and a
// value outside the field's range ("%1" the least, "%2" the largest, "%3" the value held).
inline constexpr Texts5 MsgNombreSeul = {"Only a number can be typed here.", "Seul un nombre peut être saisi ici.",
                                         "Hier kann nur eine Zahl eingegeben werden.",
                                         "Aquí solo se puede escribir un número.", "Qui si può digitare solo un numero."};
inline constexpr Texts5 MsgChampPlein = {"No more can be typed here.", "Rien de plus ne peut être saisi ici.",
                                         "Hier kann nichts mehr eingegeben werden.", "Aquí no se puede escribir más.",
                                         "Qui non si può digitare altro."};
inline constexpr Texts5 MsgHorsLimites = {"Enter a value from %1 to %2. The field holds %3.",
                                          "Entrez une valeur de %1 à %2. Le champ garde %3.",
                                          "Geben Sie einen Wert von %1 bis %2 ein. Das Feld hat jetzt %3.",
                                          "Introduzca un valor de %1 a %2. El campo queda en %3.",
                                          "Inserire un valore da %1 a %2. Il campo resta a %3."};
// value between two steps of a field that holds whole steps ("%1" the step, "%2" the value held).
inline constexpr Texts5 MsgPasDuChamp = {"Enter a multiple of %1. The field holds %2.",
                                         "Entrez un multiple de %1. Le champ garde %2.",
                                         "Geben Sie ein Vielfaches von %1 ein. Das Feld hat jetzt %2.",
                                         "Introduzca un múltiplo de %1. El campo queda en %2.",
                                         "Inserire un multiplo di %1. Il campo resta a %2."};
// The three leading line breaks move the question down by three lines wherever it is shown. They
// are part of the text, so a translation has to start with them to keep the same placement.
inline constexpr Texts5 MsgQuitterApplication = {"\n\n\nWhich action do you choose ?", "\n\n\nWhich action do you choose ?", "\n\n\nWhich action do you choose ?", "\n\n\nWhich action do you choose ?", "\n\n\nWhich action do you choose ?"};
// A yes/no question that names the application, unlike MsgQuitterApplication, which asks for a
// choice between actions. The final line break is part of the string.
inline constexpr Texts5 MsgQuitterApp = {"Are you sure you want to quit Ostrana ?\n", "Are you sure you want to quit Ostrana ?\n", "Are you sure you want to quit Ostrana ?\n", "Are you sure you want to quit Ostrana ?\n", "Are you sure you want to quit Ostrana ?\n"};
// supportComm quotes this wording inside its own sentence. If the text changes or gets translated,
// the quoted words there have to change with it, since the two strings are independent.
inline constexpr Texts5 MsgNewConnexion = {"New connection", "New connection", "New connection", "New connection", "New connection"};
// The ending dots signal work in progress here, whereas on the menu items below they announce a
// dialog.
inline constexpr Texts5 InstallDriver = {"Installation of drivers ...", "Installation of drivers ...", "Installation of drivers ...", "Installation of drivers ...", "Installation of drivers ..."};
// A single line without a final carriage return. RaccourciClavier1 starts with the same sentence,
// so the two are alternatives: showing both would list Ctrl-C twice.
inline constexpr Texts5 RaccourciClavier0 = {"Ctrl-C : Copy of the selected screen", "Ctrl-C : Copy of the selected screen", "Ctrl-C : Copy of the selected screen", "Ctrl-C : Copy of the selected screen", "Ctrl-C : Copy of the selected screen"};
// Lines are separated by carriage returns, not line feeds, and the last one is closed too, so text
// added behind it starts on a fresh line. RaccourciClavier2 carries on from F6 and can follow
// directly. The keys are written out by hand: nothing ties this list to the real key handling, so
// a changed shortcut must be edited here as well.
inline constexpr Texts5 RaccourciClavier1 = {"Ctrl-C : Copy of the selected screen\rF1 : Autoset CH1\rF2 : Autoset CH2\rF3 : Autoset CH3\rF4 : Autoset CH4\rF5 : Full Autoset\r", "Ctrl-C : Copy of the selected screen\rF1 : Autoset CH1\rF2 : Autoset CH2\rF3 : Autoset CH3\rF4 : Autoset CH4\rF5 : Full Autoset\r", "Ctrl-C : Copy of the selected screen\rF1 : Autoset CH1\rF2 : Autoset CH2\rF3 : Autoset CH3\rF4 : Autoset CH4\rF5 : Full Autoset\r", "Ctrl-C : Copy of the selected screen\rF1 : Autoset CH1\rF2 : Autoset CH2\rF3 : Autoset CH3\rF4 : Autoset CH4\rF5 : Full Autoset\r", "Ctrl-C : Copy of the selected screen\rF1 : Autoset CH1\rF2 : Autoset CH2\rF3 : Autoset CH3\rF4 : Autoset CH4\rF5 : Full Autoset\r"};
// Continues RaccourciClavier1 with F6 to F9, the arrows and the page keys, with the same
// carriage-return layout. The text contains a percent sign ("50%"), so it must be passed on as
// plain text and never as a printf format, where the sign would start a conversion.
inline constexpr Texts5 RaccourciClavier2 = {"F6 : Trigger Auto Level 50%\rF7 : Higher trigger level\rF8 : Lower trigger level\rF9 : Selection of following channel\r<-  : Slower time base\r->  : Faster time base\rPage Up : Higher sensitivity of the last selected channel\rPage Down : Lower sensitivity of the last selected channel\r", "F6 : Trigger Auto Level 50%\rF7 : Higher trigger level\rF8 : Lower trigger level\rF9 : Selection of following channel\r<-  : Slower time base\r->  : Faster time base\rPage Up : Higher sensitivity of the last selected channel\rPage Down : Lower sensitivity of the last selected channel\r", "F6 : Trigger Auto Level 50%\rF7 : Higher trigger level\rF8 : Lower trigger level\rF9 : Selection of following channel\r<-  : Slower time base\r->  : Faster time base\rPage Up : Higher sensitivity of the last selected channel\rPage Down : Lower sensitivity of the last selected channel\r", "F6 : Trigger Auto Level 50%\rF7 : Higher trigger level\rF8 : Lower trigger level\rF9 : Selection of following channel\r<-  : Slower time base\r->  : Faster time base\rPage Up : Higher sensitivity of the last selected channel\rPage Down : Lower sensitivity of the last selected channel\r", "F6 : Trigger Auto Level 50%\rF7 : Higher trigger level\rF8 : Lower trigger level\rF9 : Selection of following channel\r<-  : Slower time base\r->  : Faster time base\rPage Up : Higher sensitivity of the last selected channel\rPage Down : Lower sensitivity of the last selected channel\r"};
// Heading wording for the key lists above; the lists themselves carry no title line.
inline constexpr Texts5 Raccourci = {"Shortcut Keys", "Shortcut Keys", "Shortcut Keys", "Shortcut Keys", "Shortcut Keys"};
// The title tables hold short upper-case headings, and the sentences come from separate tables.
// One title can therefore serve several messages, here for example both the failed opening and the
// failed creation of a file.
inline constexpr Texts5 TitreErreurFichier = {"FILE ERROR", "FILE ERROR", "FILE ERROR", "FILE ERROR", "FILE ERROR"};
// Separate from TitreErreurFichier, so a damaged content can be announced differently from a file
// that could not be reached. MsgErreurChecksumConfiguration is a sentence that matches it.
inline constexpr Texts5 TitreErreurChecksum = {"CHECKSUM ERROR", "CHECKSUM ERROR", "CHECKSUM ERROR", "CHECKSUM ERROR", "CHECKSUM ERROR"};
// Opening and creating have a message each, because the user's next step differs: look for the
// file in one case, check the folder or its rights in the other.
inline constexpr Texts5 MsgErreurOuvertureFichier = {"Cannot open the file.", "Cannot open the file.", "Cannot open the file.", "Cannot open the file.", "Cannot open the file."};
inline constexpr Texts5 MsgErreurCreationFichier = {"Cannot create the file.", "Cannot create the file.", "Cannot create the file.", "Cannot create the file.", "Cannot create the file."};
// The second line starts with a blank after the line break, which indents it slightly. That blank
// is part of the layout and disappears if the text is retyped without it.
inline constexpr Texts5 MsgRapatriementFichiers = {"Files are found on the instrument.\n Download in progress ...", "Files are found on the instrument.\n Download in progress ...", "Files are found on the instrument.\n Download in progress ...", "Files are found on the instrument.\n Download in progress ...", "Files are found on the instrument.\n Download in progress ..."};
// The wording asks about the instrument itself, although the table's name speaks of a file. Go by
// the text when choosing a confirmation, since this is what the user agrees to.
inline constexpr Texts5 MsgEffacementFichier = {"Are you sure you want to erase the instrument?", "Are you sure you want to erase the instrument?", "Are you sure you want to erase the instrument?", "Are you sure you want to erase the instrument?", "Are you sure you want to erase the instrument?"};
// The blank line after the first sentence sets the heading apart inside the one string, so the
// text carries its own title. UIR is the extension of CVI user-interface resource files.
inline constexpr Texts5 MsgErreurFichierUIR = {"FATAL RUNTIME ERROR\n\nUIR File not found !\n", "FATAL RUNTIME ERROR\n\nUIR File not found !\n", "FATAL RUNTIME ERROR\n\nUIR File not found !\n", "FATAL RUNTIME ERROR\n\nUIR File not found !\n", "FATAL RUNTIME ERROR\n\nUIR File not found !\n"};
// The three '.ini' messages separate a file with wrong content, one that cannot be found and one
// that cannot be created. The MsgErreurFichierConfig group repeats the same split for '*.cfg'
// files.
inline constexpr Texts5 MsgErreurFichierSetup = {"Wrong '.ini' file.", "Wrong '.ini' file.", "Wrong '.ini' file.", "Wrong '.ini' file.", "Wrong '.ini' file."};
// The name speaks of opening, while the text tells the user that the file was not found. Other
// causes of a failed opening would be reported with the same words.
inline constexpr Texts5 MsgErreurOuvertureFichierSetup = {"Cannot find '.ini' file.", "Cannot find '.ini' file.", "Cannot find '.ini' file.", "Cannot find '.ini' file.", "Cannot find '.ini' file."};
inline constexpr Texts5 MsgErreurCreationFichierSetup = {"Cannot create '.ini' file.", "Cannot create '.ini' file.", "Cannot create '.ini' file.", "Cannot create '.ini' file.", "Cannot create '.ini' file."};
// States a condition on the link and not a failure: the command becomes possible once the
// connection runs over Ethernet.
inline constexpr Texts5 MsgCmdePossibleAvecEthernet = {"Function only possible if ETHERNET link is running", "Function only possible if ETHERNET link is running", "Function only possible if ETHERNET link is running", "Function only possible if ETHERNET link is running", "Function only possible if ETHERNET link is running"};
// Ends with a question, so the box that shows it must offer a yes and a no. The first sentence
// gives the state, the second what quitting requires, and a change in one should keep the others
// consistent. The line breaks fix the layout.
inline constexpr Texts5 MsgDeclenchementDiffereRecorder = {"A delayed startup is running.\nTo be effective, you must quit this application in Recorder mode and keep the instrument powereded.\n Do you want to quit the application ?", "A delayed startup is running.\nTo be effective, you must quit this application in Recorder mode and keep the instrument powereded.\n Do you want to quit the application ?", "A delayed startup is running.\nTo be effective, you must quit this application in Recorder mode and keep the instrument powereded.\n Do you want to quit the application ?", "A delayed startup is running.\nTo be effective, you must quit this application in Recorder mode and keep the instrument powereded.\n Do you want to quit the application ?", "A delayed startup is running.\nTo be effective, you must quit this application in Recorder mode and keep the instrument powereded.\n Do you want to quit the application ?"};
// Here "configuration" is the '*.cfg' file on the computer. MsgErreurLectureConfiguration is about
// a configuration that was read, so the two must not be exchanged.
inline constexpr Texts5 MsgErreurFichierConfig = {"Wrong configuration file", "Wrong configuration file", "Wrong configuration file", "Wrong configuration file", "Wrong configuration file"};
inline constexpr Texts5 MsgErreurOuvertureFichierConfig = {"Configuration file not found.", "Configuration file not found.", "Configuration file not found.", "Configuration file not found.", "Configuration file not found."};
// The asterisk stands for the file name as in a search pattern. The string has no place for the
// real name, which a caller would have to show separately.
inline constexpr Texts5 MsgErreurCreationFichierConfig = {"Cannot create configuration file '*.cfg'.", "Cannot create configuration file '*.cfg'.", "Cannot create configuration file '*.cfg'.", "Cannot create configuration file '*.cfg'.", "Cannot create configuration file '*.cfg'."};
// Says that the content arrived but its checksum did not match. MsgErreurLectureConfiguration is
// the broader text for a configuration that cannot be used.
inline constexpr Texts5 MsgErreurChecksumConfiguration = {"Checksum error in read configuration.", "Checksum error in read configuration.", "Checksum error in read configuration.", "Checksum error in read configuration.", "Checksum error in read configuration."};
// The system-information panel shows this sentence under the title TitreErreurCommunication, both
// for missing counters and for a calibration date it cannot parse. Rewording it for configuration
// files would therefore change that panel's error too.
inline constexpr Texts5 MsgErreurLectureConfiguration = {"Read configuration is wrong.", "Read configuration is wrong.", "Read configuration is wrong.", "Read configuration is wrong.", "Read configuration is wrong."};
// The three messages for the faults file follow the stages of loading it: the descriptions, the
// acquired data, then the loading as a whole. Each ends with a line break, unlike the setup and
// configuration messages above.
inline constexpr Texts5 MsgErreurDescripteursFichierDefauts = {"Error in defaults description reading\n", "Error in defaults description reading\n", "Error in defaults description reading\n", "Error in defaults description reading\n", "Error in defaults description reading\n"};
// Reported about the data, as opposed to the descriptions in the table before it, so the user can
// tell which half of the content was unreadable.
inline constexpr Texts5 MsgErreurLectureDataFichierDefauts = {"Error in data acquisition reading.\n", "Error in data acquisition reading.\n", "Error in data acquisition reading.\n", "Error in data acquisition reading.\n", "Error in data acquisition reading.\n"};
inline constexpr Texts5 MsgErreurLectureFichierDefauts = {"Error while loading file.\n", "Error while loading file.\n", "Error while loading file.\n", "Error while loading file.\n", "Error while loading file.\n"};
// Gives no position within the formula, so a user with a long expression learns that it is wrong
// but not where.
inline constexpr Texts5 MsgErreurFonctionMath = {"Formula error !", "Formula error !", "Formula error !", "Formula error !", "Formula error !"};
// The '*.fct' extension appears in lower case here and in upper case in the texts of the
// mathematics panel. Windows file names ignore the case, so both mean the same files.
inline constexpr Texts5 MsgErreurCreationFichierFonction = {"Cannot create function file '*.fct'.", "Cannot create function file '*.fct'.", "Cannot create function file '*.fct'.", "Cannot create function file '*.fct'.", "Cannot create function file '*.fct'."};
// Title of the system-information panel's error box, with MsgErreurLectureConfiguration as its
// sentence. Any other user of this table is affected by a change made for that panel.
inline constexpr Texts5 TitreErreurCommunication = {"COMMUNICATION ERROR", "COMMUNICATION ERROR", "COMMUNICATION ERROR", "COMMUNICATION ERROR", "COMMUNICATION ERROR"};
// Speaks of the serial port on the computer's side. MsgErreurPasDeCommunication covers the case
// where the instrument itself does not answer.
inline constexpr Texts5 MsgErreurCommunicationPortCOM = {"Cannot dialog with COM port\n", "Cannot dialog with COM port\n", "Cannot dialog with COM port\n", "Cannot dialog with COM port\n", "Cannot dialog with COM port\n"};
// Names no link, so it suits a silent instrument on USB, Ethernet or WiFi alike.
inline constexpr Texts5 MsgErreurPasDeCommunication = {"No dialog with the scope!\n", "No dialog with the scope!\n", "No dialog with the scope!\n", "No dialog with the scope!\n", "No dialog with the scope!\n"};
// An instruction for an address field left without a usable entry. It does not explain what is
// wrong with an address that was typed; the MsgIP texts do that.
inline constexpr Texts5 MsgErreurSaisirAdresse = {"Enter an IP address.\n", "Enter an IP address.\n", "Enter an IP address.\n", "Enter an IP address.\n", "Enter an IP address.\n"};
// Needs a yes/no answer: the two branches are typing the known address or finding it another way.
inline constexpr Texts5 MsgConnaissanceAdresseIP = {"Do yo know the scope IP address ?\n", "Do yo know the scope IP address ?\n", "Do yo know the scope IP address ?\n", "Do yo know the scope IP address ?\n", "Do yo know the scope IP address ?\n"};
// Used for a problem with the connected device, while TitreErreurCommunication is about the link
// to it. Here a device may well have answered.
inline constexpr Texts5 TitreErreurInstrument = {"INSTRUMENT ERROR", "INSTRUMENT ERROR", "INSTRUMENT ERROR", "INSTRUMENT ERROR", "INSTRUMENT ERROR"};
// The model family is written into the sentence. Supporting another family requires editing these
// strings, since no part of the text is filled in at run time.
inline constexpr Texts5 MsgErreurInstrument = {"The instrument connected is not a DQV105x oscilloscope", "The instrument connected is not a DQV105x oscilloscope", "The instrument connected is not a DQV105x oscilloscope", "The instrument connected is not a DQV105x oscilloscope", "The instrument connected is not a DQV105x oscilloscope"};
// Two causes are listed because one symptom fits both: an instrument in use and one left occupied
// by an application that ended abnormally. The second cause needs a restart of the instrument. The
// indented continuation line lines up by blanks, so its look depends on the font.
inline constexpr Texts5 MsgErreurConnexionUsed = {"Impossible to pilot the oscilloscope because:\n\n- either it is in use,\n-  or the previous application terminated abnormally\n    (the oscilloscope must be restarted).", "Impossible to pilot the oscilloscope because:\n\n- either it is in use,\n-  or the previous application terminated abnormally\n    (the oscilloscope must be restarted).", "Impossible to pilot the oscilloscope because:\n\n- either it is in use,\n-  or the previous application terminated abnormally\n    (the oscilloscope must be restarted).", "Impossible to pilot the oscilloscope because:\n\n- either it is in use,\n-  or the previous application terminated abnormally\n    (the oscilloscope must be restarted).", "Impossible to pilot the oscilloscope because:\n\n- either it is in use,\n-  or the previous application terminated abnormally\n    (the oscilloscope must be restarted)."};
// The three MsgIP messages tell apart an address that is taken, one that gives no answer and one
// that does not fit. An answer is bad news when a new address is being assigned, but expected when
// an existing instrument is being reached.
inline constexpr Texts5 MsgIPexistante = {"This IP address already exists on the net.\n", "This IP address already exists on the net.\n", "This IP address already exists on the net.\n", "This IP address already exists on the net.\n", "This IP address already exists on the net.\n"};
// The opposite finding to MsgIPexistante: nothing answered at the address.
inline constexpr Texts5 MsgIPinexistante = {"This IP address has not response.\n", "This IP address has not response.\n", "This IP address has not response.\n", "This IP address has not response.\n", "This IP address has not response.\n"};
// Short form without advice. TextIPIncompatible gives the same verdict with the remedy, an address
// in the same subnet.
inline constexpr Texts5 MsgIPincompatible = {"This IP address is not compatible.\n", "This IP address is not compatible.\n", "This IP address is not compatible.\n", "This IP address is not compatible.\n", "This IP address is not compatible.\n"};
// Title for setting an address on the instrument; PanelNetTitle names the wider Ethernet settings.
inline constexpr Texts5 PanelProgTitle = {"Programming of IP address", "Programming of IP address", "Programming of IP address", "Programming of IP address", "Programming of IP address"};
// Two addresses lie in the same subnet when they agree in every bit that the mask sets to one.
// That is the comparison behind the advice on the second line.
inline constexpr Texts5 TextIPIncompatible = {"IP address not compatible with IP PC.\nChoose an IP address in the same subnet-mask.", "IP address not compatible with IP PC.\nChoose an IP address in the same subnet-mask.", "IP address not compatible with IP PC.\nChoose an IP address in the same subnet-mask.", "IP address not compatible with IP PC.\nChoose an IP address in the same subnet-mask.", "IP address not compatible with IP PC.\nChoose an IP address in the same subnet-mask."};
// Quotes the wording of MsgNewConnexion in single quotes. The user looks for exactly those words
// on screen, so translating one of the tables calls for translating the other.
inline constexpr Texts5 supportComm = {"To change the communication media, quit the application and choose 'New connection'.", "To change the communication media, quit the application and choose 'New connection'.", "To change the communication media, quit the application and choose 'New connection'.", "To change the communication media, quit the application and choose 'New connection'.", "To change the communication media, quit the application and choose 'New connection'."};
// The question covers more than switching WiFi off: the user must also reconnect by USB or
// Ethernet, because the present link disappears. The part in brackets reminds them to have the
// cable ready before saying yes.
inline constexpr Texts5 ParamWifi = {"WiFi is currently active.\nTo access the settings you must deactivate it and restart using USB or Ethernet.\nDo you want to deactivate WiFi (reconnect a cable)?", "WiFi is currently active.\nTo access the settings you must deactivate it and restart using USB or Ethernet.\nDo you want to deactivate WiFi (reconnect a cable)?", "WiFi is currently active.\nTo access the settings you must deactivate it and restart using USB or Ethernet.\nDo you want to deactivate WiFi (reconnect a cable)?", "WiFi is currently active.\nTo access the settings you must deactivate it and restart using USB or Ethernet.\nDo you want to deactivate WiFi (reconnect a cable)?", "WiFi is currently active.\nTo access the settings you must deactivate it and restart using USB or Ethernet.\nDo you want to deactivate WiFi (reconnect a cable)?"};
// A progress note that asks nothing of the user, so it fits a display that closes by itself.
inline constexpr Texts5 MessageWifi = {"Reading WiFi settings.", "Reading WiFi settings.", "Reading WiFi settings.", "Reading WiFi settings.", "Reading WiFi settings."};
// The bare verb suits a button; ActiverWifi, with the object and dots, suits a menu entry.
inline constexpr Texts5 BoutonActivWifi = {"Activate", "Activate", "Activate", "Activate", "Activate"};
// ActiverWifi and DesactivWifi form a pair for the two states of the link. An item that shows one
// must change to the other when the state changes, or it offers what is already done.
inline constexpr Texts5 ActiverWifi = {"Activate WiFi ...", "Activate WiFi ...", "Activate WiFi ...", "Activate WiFi ...", "Activate WiFi ..."};
// The counterpart of ActiverWifi. ParamWifi warns of the consequence: the connection has to
// restart over a cable.
inline constexpr Texts5 DesactivWifi = {"Deactivate WiFi ...", "Deactivate WiFi ...", "Deactivate WiFi ...", "Deactivate WiFi ...", "Deactivate WiFi ..."};
// Titre1Wifi and Titre2Wifi head two groups of settings, the network and its security. The tables
// have no index, so they are chosen by name.
inline constexpr Texts5 Titre1Wifi = {"WiFi Network setting", "WiFi Network setting", "WiFi Network setting", "WiFi Network setting", "WiFi Network setting"};
inline constexpr Texts5 TestWifi = {"Acces Point test (SSID)", "Test du Point d'Accès (SSID)", "", "", ""};
// Short label for going back to preset values. It does not say whether they reach the instrument;
// ProgramWifi is the label for that step.
inline constexpr Texts5 ProgramWifiDefaut = {"Default", "Default", "Default", "Default", "Default"};
inline constexpr Texts5 Titre2Wifi = {"WiFi Network Security", "WiFi Network Security", "WiFi Network Security", "WiFi Network Security", "WiFi Network Security"};
// Writing the settings to the instrument is a step of its own, separate from typing them.
// ReProgWifi exists for the gap between the two, and FinProgWifi confirms the end.
inline constexpr Texts5 ProgramWifi = {"Program", "Program", "Program", "Program", "Program"};
// Both causes are on the radio side, distance and power, so the text fits a scan that found
// nothing and not a rejected key.
inline constexpr Texts5 ScanWifi = {"Failed to detect access point. Check the following :\n - the oscilloscope is too far away,\n - the access point is powered off.", "Failed to detect access point. Check the following :\n - the oscilloscope is too far away,\n - the access point is powered off.", "Failed to detect access point. Check the following :\n - the oscilloscope is too far away,\n - the access point is powered off.", "Failed to detect access point. Check the following :\n - the oscilloscope is too far away,\n - the access point is powered off.", "Failed to detect access point. Check the following :\n - the oscilloscope is too far away,\n - the access point is powered off."};
// The lengths count hexadecimal digits of four bits. Ten digits give 40 bits and 26 give 104; with
// the 24-bit initialisation vector of WEP that makes 64 and 128. A check on the typed key has to
// use the same two lengths, as they are fixed in the text.
inline constexpr Texts5 CleWEPWifi = {"The key does not have the required number of characters:\n - 10 for WEP64,\n - 26 for WEP128.", "The key does not have the required number of characters:\n - 10 for WEP64,\n - 26 for WEP128.", "The key does not have the required number of characters:\n - 10 for WEP64,\n - 26 for WEP128.", "The key does not have the required number of characters:\n - 10 for WEP64,\n - 26 for WEP128.", "The key does not have the required number of characters:\n - 10 for WEP64,\n - 26 for WEP128."};
// Asked when the edited settings differ from what the instrument holds. Activating without
// programming first would bring the link up with the old values, hence the question before the
// activation.
inline constexpr Texts5 ReProgWifi = {"The WiFi settings have been modified. Do you want to programme them before activating WiFi?", "The WiFi settings have been modified. Do you want to programme them before activating WiFi?", "The WiFi settings have been modified. Do you want to programme them before activating WiFi?", "The WiFi settings have been modified. Do you want to programme them before activating WiFi?", "The WiFi settings have been modified. Do you want to programme them before activating WiFi?"};
// Confirms the write only. Activation remains a separate step, which is why ReProgWifi
// distinguishes the two.
inline constexpr Texts5 FinProgWifi = {"The new WiFi settings have been programmed into the oscilloscope.", "The new WiFi settings have been programmed into the oscilloscope.", "The new WiFi settings have been programmed into the oscilloscope.", "The new WiFi settings have been programmed into the oscilloscope.", "The new WiFi settings have been programmed into the oscilloscope."};
// Announces a fallback and not a dead end: the communication goes on over the Ethernet cable. A
// caller should show it where that fallback applies.
inline constexpr Texts5 ReseauWifi = {"The WiFi network was not found, the Ethernet cable will be used for communications.", "The WiFi network was not found, the Ethernet cable will be used for communications.", "The WiFi network was not found, the Ethernet cable will be used for communications.", "The WiFi network was not found, the Ethernet cable will be used for communications.", "The WiFi network was not found, the Ethernet cable will be used for communications."};
// The three autotest strings are a title, a word for a failing result and a sentence for a good
// one. The good result says that the test ended, so it belongs at its end and not at its start.
inline constexpr Texts5 TitreErreurAutoTest = {"Autotest error!", "Autotest error!", "Autotest error!", "Autotest error!", "Autotest error!"};
// The bare word leaves room for a detail shown next to it. It has no trailing blank, so joining a
// code to it needs a separator.
inline constexpr Texts5 MsgErreurAutoTest = {"Error", "Error", "Error", "Error", "Error"};
inline constexpr Texts5 MsgNoErreurAutoTest = {"AutoTest end : no error.", "AutoTest end : no error.", "AutoTest end : no error.", "AutoTest end : no error.", "AutoTest end : no error."};
// One table per channel, with the number in both the name and the text. Unlike itemMenuVertEchelle
// these four cannot be indexed, so choosing one by channel number takes a switch or an array of
// pointers. A change of wording has to be made in all four.
inline constexpr Texts5 MsgAutosetVerticalCH1 = {"CH1 vertical autoset impossible", "CH1 vertical autoset impossible", "CH1 vertical autoset impossible", "CH1 vertical autoset impossible", "CH1 vertical autoset impossible"};
inline constexpr Texts5 MsgAutosetVerticalCH2 = {"CH2 vertical autoset impossible", "CH2 vertical autoset impossible", "CH2 vertical autoset impossible", "CH2 vertical autoset impossible", "CH2 vertical autoset impossible"};
inline constexpr Texts5 MsgAutosetVerticalCH3 = {"CH3 vertical autoset impossible", "CH3 vertical autoset impossible", "CH3 vertical autoset impossible", "CH3 vertical autoset impossible", "CH3 vertical autoset impossible"};
inline constexpr Texts5 MsgAutosetVerticalCH4 = {"CH4 vertical autoset impossible", "CH4 vertical autoset impossible", "CH4 vertical autoset impossible", "CH4 vertical autoset impossible", "CH4 vertical autoset impossible"};
// The limit of 20 Hz corresponds to a period of 50 ms. It is fixed in the text, so it has to be
// kept equal to what the instrument's autoset really accepts. Unlike the four channel messages
// before it, this one concerns the complete autoset.
inline constexpr Texts5 MsgAutoset = {"Autoset impossible :\n - No signal,\n - Frequency too low (<20Hz).\n", "Autoset impossible :\n - No signal,\n - Frequency too low (<20Hz).\n", "Autoset impossible :\n - No signal,\n - Frequency too low (<20Hz).\n", "Autoset impossible :\n - No signal,\n - Frequency too low (<20Hz).\n", "Autoset impossible :\n - No signal,\n - Frequency too low (<20Hz).\n"};
// Shown during the transfer; MsgErreurLectureEchant is its counterpart for a transfer that fails.
inline constexpr Texts5 MsgChargementEchantillons = {"Loading samples ...", "Loading samples ...", "Loading samples ...", "Loading samples ...", "Loading samples ..."};
// The ending dots follow the style of MsgChargementEchantillons, although here the loading is
// over.
inline constexpr Texts5 MsgErreurLectureEchant = {"An error occured during samples loading ...", "An error occured during samples loading ...", "An error occured during samples loading ...", "An error occured during samples loading ...", "An error occured during samples loading ..."};
// The warning must come before the file is read, because recalling replaces the current records. A
// no has to leave them as they are.
inline constexpr Texts5 MsgRappelFichierRecorder = {"Recall a file involves the loss of all current records.\nDo you want to go on?", "Recall a file involves the loss of all current records.\nDo you want to go on?", "Recall a file involves the loss of all current records.\nDo you want to go on?", "Recall a file involves the loss of all current records.\nDo you want to go on?", "Recall a file involves the loss of all current records.\nDo you want to go on?"};
// Tells the user how to lift the refusal and not just that there is one. The button is named
// RUN/STOP in the text, so a renamed button needs a change here.
inline constexpr Texts5 MsgStopperAcquisition = {"Action not allowed while acquisition is running !\nPress RUN/STOP button to stop acquisition.", "Action not allowed while acquisition is running !\nPress RUN/STOP button to stop acquisition.", "Action not allowed while acquisition is running !\nPress RUN/STOP button to stop acquisition.", "Action not allowed while acquisition is running !\nPress RUN/STOP button to stop acquisition.", "Action not allowed while acquisition is running !\nPress RUN/STOP button to stop acquisition."};
// In CVI labels a double underscore marks the next letter as the underlined shortcut. The marked
// letter follows the translation: C in English and Spanish, A in French, German and Italian. Both
// underscores must stay in front of a letter, and code that compares the shown text has to reckon
// with them.
inline constexpr Texts5 BoutonAnnuler = {"__Cancel", "__Annuler", "__Abbrechen", "__Cancelar", "__Annulla"};
// Marks E, the same letter as BoutonSupprimer and BoutonExporterExcel. Shortcut letters need to
// differ between the buttons of one panel, so check the neighbours before placing this one.
inline constexpr Texts5 BoutonQuitter = {"__Exit", "__Exit", "__Exit", "__Exit", "__Exit"};
// CommLabelNouveau holds the same word without the shortcut mark, for places where the underscores
// have no meaning.
inline constexpr Texts5 BoutonNouveau = {"__New", "__New", "__New", "__New", "__New"};
// The mark sits on E, taken from the English word. A translation must move it to a letter of the
// new word that is still free on the panel.
inline constexpr Texts5 BoutonSupprimer = {"__Erase", "__Erase", "__Erase", "__Erase", "__Erase"};
// Upper case and without a shortcut mark, unlike the other buttons here. The table's name speaks
// of zoom, but the user sees a capture, the same word that opens the titles of PanelZoomSTitle and
// PanelZoomRTitle.
inline constexpr Texts5 BoutonZoom = {"CAPTURE...", "CAPTURE...", "CAPTURE...", "CAPTURE...", "CAPTURE..."};
// Has no double underscore, so this label offers no keyboard shortcut, in contrast to the
// neighbouring "__" texts.
inline constexpr Texts5 BoutonAppliquer = {"Apply", "Apply", "Apply", "Apply", "Apply"};
// Without the dots of itemMenuUtilExcel: the menu entry announces a window, while this label
// stands for the action itself.
inline constexpr Texts5 BoutonExcel = {"Export to Excel", "Export to Excel", "Export to Excel", "Export to Excel", "Export to Excel"};
// Combines both conventions: the underscores mark the shortcut C, and the dots announce a further
// window. C is also the letter of the English BoutonAnnuler.
inline constexpr Texts5 BoutonCreer = {"__Create...", "__Create...", "__Create...", "__Create...", "__Create..."};
// A yes overwrites, so the safe default for the box is no. The text does not name the file, which
// the user has just chosen.
inline constexpr Texts5 MsgAttention2 = {"This filename already exists. Do you want to overwrite the existing file?", "This filename already exists. Do you want to overwrite the existing file?", "This filename already exists. Do you want to overwrite the existing file?", "This filename already exists. Do you want to overwrite the existing file?", "This filename already exists. Do you want to overwrite the existing file?"};
// A checklist in one string: line breaks and blanks form the layout, and the indented brackets
// belong to the point above them. The 40 seconds are the start-up time of the oscilloscope and
// appear again in ConnectUSBMsg. Both texts have to give the same figure, or the user is told two
// waiting times.
inline constexpr Texts5 MsgEchecConnexionEthernet = {"The attempt to connect to the oscilloscope failed:\n\n    - Is the device on and connected to the network ?\n      (When turning the oscilloscope on, wait 40 seconds before trying again.)\n\n    - Is the IP address correctly programmed on the oscilloscope and the PC ?\n\n    - Has the device already been steered for another Ostrana application ?\n      (The device cannot be steered by two applications at the same time.)\n", "The attempt to connect to the oscilloscope failed:\n\n    - Is the device on and connected to the network ?\n      (When turning the oscilloscope on, wait 40 seconds before trying again.)\n\n    - Is the IP address correctly programmed on the oscilloscope and the PC ?\n\n    - Has the device already been steered for another Ostrana application ?\n      (The device cannot be steered by two applications at the same time.)\n", "The attempt to connect to the oscilloscope failed:\n\n    - Is the device on and connected to the network ?\n      (When turning the oscilloscope on, wait 40 seconds before trying again.)\n\n    - Is the IP address correctly programmed on the oscilloscope and the PC ?\n\n    - Has the device already been steered for another Ostrana application ?\n      (The device cannot be steered by two applications at the same time.)\n", "The attempt to connect to the oscilloscope failed:\n\n    - Is the device on and connected to the network ?\n      (When turning the oscilloscope on, wait 40 seconds before trying again.)\n\n    - Is the IP address correctly programmed on the oscilloscope and the PC ?\n\n    - Has the device already been steered for another Ostrana application ?\n      (The device cannot be steered by two applications at the same time.)\n", "The attempt to connect to the oscilloscope failed:\n\n    - Is the device on and connected to the network ?\n      (When turning the oscilloscope on, wait 40 seconds before trying again.)\n\n    - Is the IP address correctly programmed on the oscilloscope and the PC ?\n\n    - Has the device already been steered for another Ostrana application ?\n      (The device cannot be steered by two applications at the same time.)\n"};
// The control window has a title for each of three modes: this one, PanelCtrlRTitle for the
// recorder and PanelCtrlATitle for the analyser. They are separate tables, so the mode picks the
// table and the language picks the entry.
inline constexpr Texts5 PanelCtrlSTitle = {"Oscilloscope Control", "Oscilloscope Control", "Oscilloscope Control", "Oscilloscope Control", "Oscilloscope Control"};
// Heading of a menu, without dots, because choosing it just opens the submenu.
inline constexpr Texts5 itemMenuFichier = {"File", "File", "File", "File", "File"};
// The extension in brackets tells apart entries that otherwise read the same. These texts only
// name the format, so renaming an extension here would not change what is written to disk.
inline constexpr Texts5 itemMenuFichierSaveTrc = {"Save Trace (.trc)", "Save Trace (.trc)", "Save Trace (.trc)", "Save Trace (.trc)", "Save Trace (.trc)"};
inline constexpr Texts5 itemMenuFichierSavePer = {"Save Trace (.per)", "Save Trace (.per)", "Save Trace (.per)", "Save Trace (.per)", "Save Trace (.per)"};
// Saving offers '.txt', but the matching opening entries below cover '.trc' and '.per' alone: the
// text form is an export and has no recall entry of its own.
inline constexpr Texts5 itemMenuFichierSaveTxt = {"Save Trace (.txt)", "Save Trace (.txt)", "Save Trace (.txt)", "Save Trace (.txt)", "Save Trace (.txt)"};
inline constexpr Texts5 itemMenuFichierOpenTrc = {"Open Trace (.trc)", "Open Trace (.trc)", "Open Trace (.trc)", "Open Trace (.trc)", "Open Trace (.trc)"};
inline constexpr Texts5 itemMenuFichierOpenPer = {"Open Trace (.per)", "Open Trace (.per)", "Open Trace (.per)", "Open Trace (.per)", "Open Trace (.per)"};
// A setup here means the '*.cfg' file named in the configuration messages. The blank before the
// dots differs from entries such as itemMenuFichierImpression, which have none.
inline constexpr Texts5 itemMenuFichierSaveCfg = {"Save Setup ...", "Save Setup ...", "Save Setup ...", "Save Setup ...", "Save Setup ..."};
inline constexpr Texts5 itemMenuFichierRappelCfg = {"Recall Setup ...", "Recall Setup ...", "Recall Setup ...", "Recall Setup ...", "Recall Setup ..."};
inline constexpr Texts5 itemMenuFichierImpression = {"Print...", "Print...", "Print...", "Print...", "Print..."};
// Plain menu wording, while BoutonQuitter has the same word with a shortcut mark. Putting that one
// into a menu would bring its marked letter along.
inline constexpr Texts5 itemMenuFichierQuitter = {"Exit", "Exit", "Exit", "Exit", "Exit"};
// The heading of the mode choice; the four tables after it are the entries below it.
inline constexpr Texts5 itemMenuInst = {"Instrument", "Instrument", "Instrument", "Instrument", "Instrument"};
inline constexpr Texts5 itemMenuInstScope = {"Oscilloscope", "Oscilloscope", "Oscilloscope", "Oscilloscope", "Oscilloscope"};
// Persistence appears here as a way of working with the instrument, next to oscilloscope and
// recorder. itemMenuAffichModeAffRemanence is a display choice with a similar word, so the two
// need separate translations.
inline constexpr Texts5 itemMenuInstSPO = {"SPO Persistence", "SPO Persistence", "SPO Persistence", "SPO Persistence", "SPO Persistence"};
inline constexpr Texts5 itemMenuInstRecord = {"Recorder", "Recorder", "Recorder", "Recorder", "Recorder"};
inline constexpr Texts5 itemMenuInstAnalys = {"Analyser", "Analyser", "Analyser", "Analyser", "Analyser"};
// Stands above the entries of the families itemMenuVertEchelle and itemMenuVertMath, which have
// one row per channel.
inline constexpr Texts5 itemMenuVert = {"Vertical", "Vertical", "Vertical", "Vertical", "Vertical"};
// The same English word as CtrlLabelTSelect and CtrlLabelDeclenchement. Keeping three tables
// allows a language to use a noun in one place and a verb in another.
inline constexpr Texts5 itemMenuDecl = {"Trigger", "Trigger", "Trigger", "Trigger", "Trigger"};
inline constexpr Texts5 itemMenuDeclParametres = {"Parameters...", "Parameters...", "Parameters...", "Parameters...", "Parameters..."};
inline constexpr Texts5 itemMenuHoriz = {"Horizontal", "Horizontal", "Horizontal", "Horizontal", "Horizontal"};
// Repetitive acquisition builds one curve from several triggers, which is right only if the signal
// repeats. InfoModeSignalNonRepetitif is the notice for the opposite state, and the two wordings
// should keep matching each other.
inline constexpr Texts5 itemMenuHorizSignalRp = {"Repetitive signal", "Repetitive signal", "Repetitive signal", "Repetitive signal", "Repetitive signal"};
// Keeping the lowest and the highest sample of each interval makes short spikes visible that plain
// thinning out would skip. itemMenuAffichMinMax is the similarly named entry for the display.
inline constexpr Texts5 itemMenuHorizMinMax = {"Min/Max Acquisition", "Min/Max Acquisition", "Min/Max Acquisition", "Min/Max Acquisition", "Min/Max Acquisition"};
// Heading for the five choices that follow, from no averaging to 64.
inline constexpr Texts5 itemMenuHorizMoy = {"Average rate", "Average rate", "Average rate", "Average rate", "Average rate"};
// Equals a rate of 1, the start of the series 1, 2, 4, 16, 64. The series skips 8 and 32, so the
// rate cannot be worked out from the position as a plain power of two.
inline constexpr Texts5 itemMenuHorizMoyNone = {"No averaging", "No averaging", "No averaging", "No averaging", "No averaging"};
// The rate is part of the text, and a separate table serves each value. The number the instrument
// receives must be set elsewhere to match, because nothing reads it out of this string.
inline constexpr Texts5 itemMenuHorizMoy2 = {"Average rate: 2", "Average rate: 2", "Average rate: 2", "Average rate: 2", "Average rate: 2"};
inline constexpr Texts5 itemMenuHorizMoy4 = {"Average rate: 4", "Average rate: 4", "Average rate: 4", "Average rate: 4", "Average rate: 4"};
// Averaging 16 traces lowers random noise by the square root of 16, a factor of 4, provided the
// signal is stable. The next choice, 64, gives a factor of 8.
inline constexpr Texts5 itemMenuHorizMoy16 = {"Average rate: 16", "Average rate: 16", "Average rate: 16", "Average rate: 16", "Average rate: 16"};
inline constexpr Texts5 itemMenuHorizMoy64 = {"Average rate: 64", "Average rate: 64", "Average rate: 64", "Average rate: 64", "Average rate: 64"};
// The first of five window functions for the spectrum. Rectangular leaves the samples unweighted,
// which separates close lines best but spreads energy of a signal that does not fit the record a
// whole number of times.
inline constexpr Texts5 itemMenuHorizFftRect = {"Rectangular", "Rectangular", "Rectangular", "Rectangular", "Rectangular"};
// Hamming and Hanning are two different windows with similar names. A slip in choosing the table
// gives a wrong label that looks right, so check the entry against its position in the menu.
inline constexpr Texts5 itemMenuHorizFftHamming = {"Hamming", "Hamming", "Hamming", "Hamming", "Hamming"};
inline constexpr Texts5 itemMenuHorizFftHanning = {"Hanning", "Hanning", "Hanning", "Hanning", "Hanning"};
inline constexpr Texts5 itemMenuHorizFftBlackmann = {"Blackmann", "Blackmann", "Blackmann", "Blackmann", "Blackmann"};
// The flat-top window reads amplitudes best and separates neighbouring lines worst, the opposite
// trade to the rectangular one.
inline constexpr Texts5 itemMenuHorizFftFlattop = {"Flattop", "Flattop", "Flattop", "Flattop", "Flattop"};
// Linear and logarithmic are choices of scale and not further windows, so they form an exclusive
// pair of their own beside the five entries above.
inline constexpr Texts5 itemMenuHorizFftLin = {"Linear", "Linear", "Linear", "Linear", "Linear"};
inline constexpr Texts5 itemMenuHorizFftLog = {"Log.", "Log.", "Log.", "Log.", "Log."};
inline constexpr Texts5 itemMenuAffich = {"Display", "Display", "Display", "Display", "Display"};
inline constexpr Texts5 itemMenuAffichGraticul = {"Grid", "Grid", "Grid", "Grid", "Grid"};
// Heading of the vector, envelope and persistence entries, which are alternatives to one another.
inline constexpr Texts5 itemMenuAffichModeAff = {"Display Mode", "Display Mode", "Display Mode", "Display Mode", "Display Mode"};
// Vector display joins successive samples by lines, so steep edges stay visible instead of
// breaking into separate dots.
inline constexpr Texts5 itemMenuAffichModeAffVecteur = {"Vector", "Vector", "Vector", "Vector", "Vector"};
// Envelope shows the extremes reached over several acquisitions, so it grows with time, whereas a
// vector display shows one acquisition.
inline constexpr Texts5 itemMenuAffichModeAffEnvelopp = {"Envelope", "Envelope", "Envelope", "Envelope", "Envelope"};
inline constexpr Texts5 itemMenuAffichModeAffRemanence = {"Persistence", "Persistence", "Persistence", "Persistence", "Persistence"};
// BulleTrigVerrouille and BulleTrigLibre describe the two states of one marker, and each also
// names the click that leads to the other. The balloon has to change along with the state,
// otherwise it describes the wrong click.
inline constexpr Texts5 BulleTrigVerrouille = {"Trigger marker locked: click to move it with the mouse", "Trigger marker locked: click to move it with the mouse", "Trigger marker locked: click to move it with the mouse", "Trigger marker locked: click to move it with the mouse", "Trigger marker locked: click to move it with the mouse"};
// Dragging is offered in this state alone; the locked text asks for a click first.
inline constexpr Texts5 BulleTrigLibre = {"Trigger marker free: drag it, click to lock it", "Trigger marker free: drag it, click to lock it", "Trigger marker free: drag it, click to lock it", "Trigger marker free: drag it, click to lock it", "Trigger marker free: drag it, click to lock it"};
// The general entry for the unit, with the same words as PanelScale_VTitle. itemMenuVertEchelle
// names the unit of each channel separately.
inline constexpr Texts5 itemMenuAffichInfosVoies = {"Vertical unit", "Vertical unit", "Vertical unit", "Vertical unit", "Vertical unit"};
inline constexpr Texts5 itemMenuMeas = {"Measure", "Measure", "Measure", "Measure", "Measure"};
// The full word for the menu. itemToolbarRef is the short form for the toolbar, where there is
// less room.
inline constexpr Texts5 itemMenuMeasRef = {"Reference", "Reference", "Reference", "Reference", "Reference"};
// Ends with the colon but no blank, so a value put directly behind it touches the colon.
// TraceAReferenceMesureHarmonique writes its entries in the same tight form.
inline constexpr Texts5 itemToolbarRef = {"Ref:", "Ref:", "Ref:", "Ref:", "Ref:"};
// PanelMeasAuto has identical words but names a window to print. Two tables keep the menu free to
// change without touching the print dialog.
inline constexpr Texts5 itemMenuMeasAuto = {"Automatic measurements", "Automatic measurements", "Automatic measurements", "Automatic measurements", "Automatic measurements"};
// The automatic phase entry and itemMenuMeasManuPhase differ in who places the points, the program
// or the user. itemMenuMeasPhaseTrace holds the matching entries per trace.
inline constexpr Texts5 itemMenuMeasPhase = {"Auto Phase Measurement", "Auto Phase Measurement", "Auto Phase Measurement", "Auto Phase Measurement", "Auto Phase Measurement"};
// Snapping keeps the cursors on the samples of a curve, so a reading is a measured value.
// itemMenuMeasCurseurs leaves them free, and a reading there can lie between samples or off the
// curve.
inline constexpr Texts5 itemMenuMeasManu = {"Snap to Point measurements", "Snap to Point measurements", "Snap to Point measurements", "Snap to Point measurements", "Snap to Point measurements"};
inline constexpr Texts5 itemMenuMeasManuPhase = {"Manual Phase Measurements", "Manual Phase Measurements", "Manual Phase Measurements", "Manual Phase Measurements", "Manual Phase Measurements"};
inline constexpr Texts5 itemMenuMeasCurseurs = {"Free cursor measurements", "Free cursor measurements", "Free cursor measurements", "Free cursor measurements", "Free cursor measurements"};
inline constexpr Texts5 itemMenuMem = {"Memory", "Memory", "Memory", "Memory", "Memory"};
// The text describes copying a trace into a reference, although the table's name suggests a
// picture of the screen. For that, itemMenuUtilCopieEcran is the entry. Choose by the text and not
// by the name.
inline constexpr Texts5 itemMenuScreenShot = {"Trace -> Ref.", "Trace -> Ref.", "Trace -> Ref.", "Trace -> Ref.", "Trace -> Ref."};
// Singular and without a number; itemMenuTrace is the family that counts the four traces.
inline constexpr Texts5 itemMenuMemTrace = {"Trace", "Trace", "Trace", "Trace", "Trace"};
// The memory menu quotes the extension in upper case, while the file menu has it in brackets and
// in lower case. Both speak of the same format, so the two menus have to be kept in agreement when
// one is added or removed.
inline constexpr Texts5 itemMenuMemTraceSaveTrc = {"Save '.TRC'", "Save '.TRC'", "Save '.TRC'", "Save '.TRC'", "Save '.TRC'"};
inline constexpr Texts5 itemMenuMemTraceSavePer = {"Save '.PER'", "Save '.PER'", "Save '.PER'", "Save '.PER'", "Save '.PER'"};
inline constexpr Texts5 itemMenuTraceSaveTxt = {"Save '.TXT'", "Save '.TXT'", "Save '.TXT'", "Save '.TXT'", "Save '.TXT'"};
// "Recall" is the memory menu's word for what the file menu calls "Open". Each menu keeps to its
// own verb.
inline constexpr Texts5 itemMenuMemTraceRappel = {"Recall '.TRC'", "Recall '.TRC'", "Recall '.TRC'", "Recall '.TRC'", "Recall '.TRC'"};
inline constexpr Texts5 itemMenuMemPerRappel = {"Recall '.PER'", "Recall '.PER'", "Recall '.PER'", "Recall '.PER'", "Recall '.PER'"};
// Heading for the save and recall entries below, which for that reason do not repeat the word
// "setup".
inline constexpr Texts5 itemMenuMemConfig = {"Setup", "Setup", "Setup", "Setup", "Setup"};
// Unclear without its heading: placed anywhere else, this text does not say what is saved.
inline constexpr Texts5 itemMenuMemConfigSave = {"Save", "Save", "Save", "Save", "Save"};
inline constexpr Texts5 itemMenuMemConfigRappel = {"Recall", "Recall", "Recall", "Recall", "Recall"};
// The heading under which the language, network, configuration and system-information entries
// belong.
inline constexpr Texts5 itemMenuUtil = {"Tools", "Tools", "Tools", "Tools", "Tools"};
// The dots announce a window before anything is exported. BoutonExcel, without dots, is the label
// of the action.
inline constexpr Texts5 itemMenuUtilExcel = {"Export to EXCEL...", "Export to EXCEL...", "Export to EXCEL...", "Export to EXCEL...", "Export to EXCEL..."};
inline constexpr Texts5 itemMenuUtilReseau = {"Network...", "Network...", "Network...", "Network...", "Network..."};
// Translated into all five languages, so a user who picked the wrong one can still find the entry
// back. ConfigLabelLangue, the label in the configuration panel, is "Language" throughout.
inline constexpr Texts5 itemMenuUtilLangue = {"Language", "Langue", "Sprache", "Idioma", "Lingua"};
// Has no dots although PanelConfigTitle names a panel with the same word, so the dots are not a
// reliable sign of which entries open one.
inline constexpr Texts5 itemMenuUtilConfig = {"Configuration", "Configuration", "Configuration", "Configuration", "Configuration"};
// Leads to the panel whose title is PanelSystTitle. The two wordings are independent strings, so a
// change to one leaves the other as it was.
inline constexpr Texts5 itemMenuUtilInfosSysteme = {"System Infos...", "System Infos...", "System Infos...", "System Infos...", "System Infos..."};
// This is the picture of the screen, the menu counterpart of the Ctrl-C line in the shortcut
// texts.
inline constexpr Texts5 itemMenuUtilCopieEcran = {"Screen Copy", "Screen Copy", "Screen Copy", "Screen Copy", "Screen Copy"};
// The window behind it has the title PanelMAJTitle, and its progress is described by Led1MAJ to
// Led4MAJ.
inline constexpr Texts5 itemMenuUtilMAJ = {"Firmware update ...", "Firmware update ...", "Firmware update ...", "Firmware update ...", "Firmware update ..."};
inline constexpr Texts5 itemMenuAide = {"Help", "Help", "Help", "Help", "Help"};
inline constexpr Texts5 itemMenuAideAPropos = {"About...", "About...", "About...", "About...", "About..."};
// The Italian entry differs, and the other four languages show the English title. A caller cannot
// assume that the mode titles all change language together.
inline constexpr Texts5 PanelCtrlRTitle = {"Recorder Control", "Recorder Control", "Recorder Control", "Recorder Control", "Controlo Registratore"};
// The '.rec' files belong to the recorder, while traces use '.trc' and '.per'. The bracketed
// extension again only informs the user.
inline constexpr Texts5 itemMenuFichierSaveRec = {"Save (.rec)", "Save (.rec)", "Save (.rec)", "Save (.rec)", "Save (.rec)"};
inline constexpr Texts5 itemMenuFichierRappelRec = {"Recall (.rec)", "Recall (.rec)", "Recall (.rec)", "Recall (.rec)", "Recall (.rec)"};
// PanelStartTitle has the same words without dots, because it names the window that this entry
// opens. MsgDeclenchementDiffereRecorder explains what must hold for such a start to take effect.
inline constexpr Texts5 itemMenuDeclDemarrage = {"Delayed start...", "Delayed start...", "Delayed start...", "Delayed start...", "Delayed start..."};
// This entry and the two after it are alternative ways of capturing faults: a single one, up to a
// hundred, or into files. The counts are part of the wording and have to match the limits used for
// the capture.
inline constexpr Texts5 itemMenuDeclCapture1Defaut = {"One fault capture", "One fault capture", "One fault capture", "One fault capture", "One fault capture"};
inline constexpr Texts5 itemMenuDeclCapture100Defauts = {"100 faults capture", "100 faults capture", "100 faults capture", "100 faults capture", "100 faults capture"};
// RepStockDefaut is the label for the folder these files go to.
inline constexpr Texts5 itemMenuDeclCaptureEnFichier = {"Capture in files", "Capture in files", "Capture in files", "Capture in files", "Capture in files"};
// Concerns what is drawn, whereas itemMenuHorizMinMax concerns how samples are acquired. Similar
// words, different settings.
inline constexpr Texts5 itemMenuAffichMinMax = {"Min & Max", "Min & Max", "Min & Max", "Min & Max", "Min & Max"};
// The colon introduces a value or a list after it. The blank before the colon is part of the
// string and differs from labels such as StartLabelDate.
inline constexpr Texts5 itemMenuAffichDefauts = {"Faults :", "Faults :", "Faults :", "Faults :", "Faults :"};
// There is no blank between "directory" and the quoted pattern, so the text appears just as it
// stands here, with the file pattern directly attached.
inline constexpr Texts5 RepStockDefaut = {"File back-up directory'*.REC'", "File back-up directory'*.REC'", "File back-up directory'*.REC'", "File back-up directory'*.REC'", "File back-up directory'*.REC'"};
// The plural unit, against RecJour for the singular. A duration display has to choose between the
// tables by the number, as neither adapts itself.
inline constexpr Texts5 jourRec = {"days", "days", "days", "days", "days"};
// The abbreviation ranges from one character in French and Spanish to four in German, "Std." with
// its full stop. A display of durations needs width for the longest, or the German text is cut.
inline constexpr Texts5 heureRec = {"hr", "h", "Std.", "h", "ore"};
// The international symbol for minutes suits all five languages, so the equal entries are right as
// they are.
inline constexpr Texts5 minuteRec = {"min", "min", "min", "min", "min"};
inline constexpr Texts5 PanelCtrlATitle = {"Harmonic Analyser Control", "Harmonic Analyser Control", "Harmonic Analyser Control", "Harmonic Analyser Control", "Harmonic Analyser Control"};
// These short labels sit next to controls, and a longer translation may run into the neighbouring
// field. Their length is therefore part of the layout.
inline constexpr Texts5 CtrlLabelVoies = {"Channels", "Channels", "Channels", "Channels", "Channels"};
inline constexpr Texts5 CtrlLabelSonde = {"Probe", "Probe", "Probe", "Probe", "Probe"};
// EdgeLabelCouplagePrincipale has the same word for the trigger. The input coupling and the
// trigger coupling are different settings, so each label keeps its own table.
inline constexpr Texts5 CtrlLabelCouplage = {"Coupling", "Coupling", "Coupling", "Coupling", "Coupling"};
inline constexpr Texts5 CtrlLabelPosition = {"Position", "Position", "Position", "Position", "Position"};
// Means the weighting window of the spectrum if it heads entries like itemMenuHorizFftHanning. In
// other languages that word may differ from the one for a window on the screen, so translate it by
// its place.
inline constexpr Texts5 CtrlLabelFenetre = {"Window", "Window", "Window", "Window", "Window"};
inline constexpr Texts5 CtrlLabelEchelle = {"Scale", "Scale", "Scale", "Scale", "Scale"};
// Slope here and edge in EdgeLabelFrontPrincipale are two words for the trigger direction.
inline constexpr Texts5 CtrlLabelFront = {"Slope", "Slope", "Slope", "Slope", "Slope"};
// Heads the three choices auto, triggered and single.
inline constexpr Texts5 CtrlLabelTMode = {"Mode", "Mode", "Mode", "Mode", "Mode"};
// In auto mode an oscilloscope also sweeps without a trigger, so a trace appears even when the
// level is never crossed.
inline constexpr Texts5 CtrlItemTModeAuto = {"Auto", "Auto", "Auto", "Auto", "Auto"};
// In this mode the screen keeps the last trace until the next trigger comes, the point on which it
// differs from auto.
inline constexpr Texts5 CtrlItemTModeDecl = {"Trig", "Trig", "Trig", "Trig", "Trig"};
// Single stops after one acquisition and has to be armed again. The short word keeps the item as
// narrow as its neighbours: "Mono" is used in French, Spanish and Italian, "Single" in English and
// German.
inline constexpr Texts5 CtrlItemTModeMono = {"Single", "Mono", "Single", "Mono", "Mono"};
inline constexpr Texts5 CtrlLabelTSrc = {"Source", "Source", "Source", "Source", "Source"};
// Chooses the signal that is watched for the trigger, so the level and the slope next to it apply
// to this source.
inline constexpr Texts5 CtrlLabelTLvl = {"Level", "Level", "Level", "Level", "Level"};
// Has a meaning for video triggering alone; with an edge trigger there is no line to count.
inline constexpr Texts5 CtrlLabelTVLine = {"TV Line", "TV Line", "TV Line", "TV Line", "TV Line"};
inline constexpr Texts5 CtrlLabelTSelect = {"Trigger", "Trigger", "Trigger", "Trigger", "Trigger"};
inline constexpr Texts5 CtrlLabelTFilter = {"Filter", "Filter", "Filter", "Filter", "Filter"};
// The total duration of a record. Together with CtrlLabelIntervaleAcq it gives the number of
// samples: 10 s at an interval of 1 ms makes 10 000. At a fixed memory depth, changing one
// therefore moves the other.
inline constexpr Texts5 CtrlLabelTBase = {"Recording time:", "Recording time:", "Recording time:", "Recording time:", "Recording time:"};
inline constexpr Texts5 CtrlLabelIntervaleAcq = {"Sampling interval:", "Sampling interval:", "Sampling interval:", "Sampling interval:", "Sampling interval:"};
inline constexpr Texts5 CtrlLabelDeclenchement = {"Trigger", "Trigger", "Trigger", "Trigger", "Trigger"};
// Two levels exist because a range needs a lower and an upper bound, as in the choice
// itemRecorderDeclenchementInfSup. A simple "greater than" or "less than" needs just one.
inline constexpr Texts5 CtrlLabelNiveau1 = {"Level1", "Level1", "Level1", "Level1", "Level1"};
inline constexpr Texts5 CtrlLabelNiveau2 = {"Level2", "Level2", "Level2", "Level2", "Level2"};
inline constexpr Texts5 CtrlLabelType = {"Type", "Type", "Type", "Type", "Type"};
// A general "none". itemRecorderPasDeclenchement says more, that no trigger is used.
inline constexpr Texts5 itemAucun = {"None", "None", "None", "None", "None"};
// The recorder's trigger choices start here with the case that waits for no condition, followed by
// above, below, either side and outside a range.
inline constexpr Texts5 itemRecorderPasDeclenchement = {"No triggering", "No triggering", "No triggering", "No triggering", "No triggering"};
// The sentence is completed by the level beside it: with 5 V set, "greater than" is met at 5.1 V
// and not at 4.9 V.
inline constexpr Texts5 itemRecorderDeclenchementSup = {"Greater than", "Greater than", "Greater than", "Greater than", "Greater than"};
inline constexpr Texts5 itemRecorderDeclenchementInf = {"Less than", "Less than", "Less than", "Less than", "Less than"};
// The German entry has 14 characters, far more than the five of "Lo/Hi", and 16 bytes in UTF-8,
// since two of its letters take two bytes each. The item's width and buffer have to be sized for
// that one.
inline constexpr Texts5 itemRecorderDeclenchementInfSup = {"Lo/Hi", "Inf./Sup.", "kleiner/größer", "Inf./Sup.", "Inf./Sup."};
inline constexpr Texts5 itemRecorderDeclenchementExt = {"Exterior", "Exterior", "Exterior", "Exterior", "Exterior"};
// Title of the window around the trigger pages. The six page titles and the six descriptions that
// follow are in the same order: main, pulse, delay, count, TV, line.
inline constexpr Texts5 PanelParamTrigTitle = {"Trigger parameters", "Trigger parameters", "Trigger parameters", "Trigger parameters", "Trigger parameters"};
// The tab reads "Main", while its description speaks of edge triggering: the basic trigger is the
// edge one.
inline constexpr Texts5 PanelEdgeTitle = {"Main", "Main", "Main", "Main", "Main"};
inline constexpr Texts5 PanelPulseTitle = {"Pulse", "Pulse", "Pulse", "Pulse", "Pulse"};
inline constexpr Texts5 PanelDelayTitle = {"Delay", "Delay", "Delay", "Delay", "Delay"};
inline constexpr Texts5 PanelCountTitle = {"Count", "Count", "Count", "Count", "Count"};
inline constexpr Texts5 PanelTvTitle = {"TV", "TV", "TV", "TV", "TV"};
inline constexpr Texts5 PanelLineTitle = {"Line", "Line", "Line", "Line", "Line"};
// First of the descriptions, one for each page title above. Adding a page takes an entry in both
// groups, and the equal order helps to keep them paired.
inline constexpr Texts5 EdgeLabelDescription = {"Edge triggering", "Edge triggering", "Edge triggering", "Edge triggering", "Edge triggering"};
inline constexpr Texts5 PulseLabelDescription = {"Pulse Trigger", "Pulse Trigger", "Pulse Trigger", "Pulse Trigger", "Pulse Trigger"};
// The delay runs from an event on the auxiliary source; the trigger on the main source counts
// after it has passed. That is why the page needs two sources and a time.
inline constexpr Texts5 DelayLabelDescription = {"Trigger after delay", "Trigger after delay", "Trigger after delay", "Trigger after delay", "Trigger after delay"};
// Works like the delay page with a number of events in place of a time.
inline constexpr Texts5 CountLabelDescription = {"Trigger after count", "Trigger after count", "Trigger after count", "Trigger after count", "Trigger after count"};
inline constexpr Texts5 TvLabelDescription = {"TV triggering", "TV triggering", "TV triggering", "TV triggering", "TV triggering"};
inline constexpr Texts5 LineLabelDescription = {"Line triggering", "Line triggering", "Line triggering", "Line triggering", "Line triggering"};
// The (P) is the short sign for this source, and (A) in EdgeLabelSrcAuxiliaire the one for the
// other. A drawing or text that uses the letters must keep to the same pair.
inline constexpr Texts5 EdgeLabelSrcPrincipale = {"Main Source (P)", "Main Source (P)", "Main Source (P)", "Main Source (P)", "Main Source (P)"};
inline constexpr Texts5 EdgeLabelVoiePrincipale = {"Channel", "Channel", "Channel", "Channel", "Channel"};
// The three tables from here label one position on different pages: edge, pulse and polarity. Each
// page puts its own word on the choice of direction.
inline constexpr Texts5 EdgeLabelFrontPrincipale = {"Edge", "Edge", "Edge", "Edge", "Edge"};
inline constexpr Texts5 PulseLabelFrontPrincipale = {"Pulse", "Pulse", "Pulse", "Pulse", "Pulse"};
inline constexpr Texts5 TvLabelFrontPrincipale = {"Polarity", "Polarity", "Polarity", "Polarity", "Polarity"};
// Names the filtering of the trigger signal alone; the displayed curve keeps the coupling set for
// its channel.
inline constexpr Texts5 EdgeLabelCouplagePrincipale = {"Coupling", "Coupling", "Coupling", "Coupling", "Coupling"};
inline constexpr Texts5 EdgeLabelLevelPrincipale = {"Level", "Level", "Level", "Level", "Level"};
// Noise rejection widens the hysteresis around the level, so small ripples do not trigger twice.
// The price is that weak signals may no longer trigger.
inline constexpr Texts5 EdgeLabelRejetBruit = {"Noise reject", "Noise reject", "Noise reject", "Noise reject", "Noise reject"};
// Holdoff is the time during which new triggers are ignored after one was accepted. It steadies
// signals with several similar edges in each period.
inline constexpr Texts5 EdgeLabelHoldoff = {"Holdoff", "Holdoff", "Holdoff", "Holdoff", "Holdoff"};
inline constexpr Texts5 EdgeLabelSrcAuxiliaire = {"Auxiliary source (A)", "Auxiliary source (A)", "Auxiliary source (A)", "Auxiliary source (A)", "Auxiliary source (A)"};
// The first half of a sentence that PulseLabelPulse2 ends: with a comparison between them it reads
// "Trigger if pulse is ... to dt = ...". Both halves have to be translated together, as word order
// may move parts from one to the other.
inline constexpr Texts5 PulseLabelPulse1 = {"Trigger if pulse is", "Trigger if pulse is", "Trigger if pulse is", "Trigger if pulse is", "Trigger if pulse is"};
// Cannot stand alone. The value of dt follows the equals sign, and the string has no blank after
// it.
inline constexpr Texts5 PulseLabelPulse2 = {"to dt =", "to dt =", "to dt =", "to dt =", "to dt ="};
// The sign dt is also used by the pulse page, where it is a width and not a waiting time.
inline constexpr Texts5 DelayLabelRetard = {"Delay (dt)", "Delay (dt)", "Delay (dt)", "Delay (dt)", "Delay (dt)"};
// N counts events here, but in TvLabelLigne it is a line number. The letter has its meaning from
// the page.
inline constexpr Texts5 CountLabelNbEvt = {"Number of events (N)", "Number of events (N)", "Number of events (N)", "Number of events (N)", "Number of events (N)"};
// The standard comes before the line, because it fixes how many lines a picture has and so which
// values N may take.
inline constexpr Texts5 TvLabelStandard = {"Standard", "Standard", "Standard", "Standard", "Standard"};
// The count depends on the standard: 625 lines in the European one and 525 in the American one.
// The limit of the field has to follow the standard chosen above it.
inline constexpr Texts5 TvLabelLigne = {"Line (N)", "Line (N)", "Line (N)", "Line (N)", "Line (N)"};
inline constexpr Texts5 TvLignes = {"Lines", "Lines", "Lines", "Lines", "Lines"};
// Title for the window behind itemMenuDeclDemarrage. Its labels ask for a date and a time, each
// with its colon in the string.
inline constexpr Texts5 PanelStartTitle = {"Delayed start", "Delayed start", "Delayed start", "Delayed start", "Delayed start"};
// Introduces the moment from which the start is allowed. Date and time both have to be set for it
// to be complete.
inline constexpr Texts5 StartLabelAutorise = {"Authorized on:", "Authorized on:", "Authorized on:", "Authorized on:", "Authorized on:"};
// Includes the colon and no blank, in contrast to the table Date, which is a bare word padded to a
// fixed width.
inline constexpr Texts5 StartLabelDate = {"Date:", "Date:", "Date:", "Date:", "Date:"};
inline constexpr Texts5 StartLabelHeure = {"Time:", "Time:", "Time:", "Time:", "Time:"};
// The parts of an Ethernet setting follow in the usual order: hardware address, IP address, mask
// and gateway.
inline constexpr Texts5 PanelNetTitle = {"ETHERNET configuration", "ETHERNET configuration", "ETHERNET configuration", "ETHERNET configuration", "ETHERNET configuration"};
// The hardware address is fixed in the device and identifies it on the local network, so it is
// something to show and not something to program.
inline constexpr Texts5 NetLabelAdrMac = {"MAC address", "MAC address", "MAC address", "MAC address", "MAC address"};
// Lower case because it follows another text, as a remark behind it, and does not open a label.
inline constexpr Texts5 NetLabelDetect = {"detected", "detected", "detected", "detected", "detected"};
inline constexpr Texts5 NetLabelIpAdr = {"IP Address", "IP Address", "IP Address", "IP Address", "IP Address"};
// The mask decides which addresses count as local. It works together with the IP address above it
// and with the gateway below.
inline constexpr Texts5 NetLabelMask = {"Subnet Mask", "Subnet Mask", "Subnet Mask", "Subnet Mask", "Subnet Mask"};
// A gateway helps only if it lies inside the subnet given by the address and the mask; it is
// needed to reach devices outside it.
inline constexpr Texts5 NetLabelGate = {"Gateway", "Gateway", "Gateway", "Gateway", "Gateway"};
inline constexpr Texts5 BoutonAvance = {"Advanced", "Advanced", "Advanced", "Advanced", "Advanced"};
// A request in sentence form, with a colon before the entry field. MsgErreurSaisirAdresse is the
// reminder for an entry that is missing.
inline constexpr Texts5 NetIPLabelAdrIP = {"Please, enter the oscilloscope IP address:", "Please, enter the oscilloscope IP address:", "Please, enter the oscilloscope IP address:", "Please, enter the oscilloscope IP address:", "Please, enter the oscilloscope IP address:"};
inline constexpr Texts5 PanelConfigTitle = {"Configuration", "Configuration", "Configuration", "Configuration", "Configuration"};
// The slash joins the two into one label, so one heading serves both fields.
inline constexpr Texts5 ConfigLabelDateTime = {"Date/Time", "Date/Time", "Date/Time", "Date/Time", "Date/Time"};
// The full word for a button; CtrlItemTModeAuto is the short form for the trigger mode.
inline constexpr Texts5 BoutonAutomatique = {"Automatic", "Automatic", "Automatic", "Automatic", "Automatic"};
// Shows "Language" in all five languages, unlike itemMenuUtilLangue, so a user of any language
// sees the same word at this place.
inline constexpr Texts5 ConfigLabelLangue = {"Language", "Language", "Language", "Language", "Language"};
// ChangeLanguePanelSyst puts this on the system-information panel, and the four SystLabel texts
// above its fields. They are read at the moment of that call, so a later change of LangueAppli
// shows after it is called again.
inline constexpr Texts5 PanelSystTitle = {"System informations", "System informations", "System informations", "System informations", "System informations"};
// The label of a whole number, the count of power-ons.
inline constexpr Texts5 SystLabelNbDemarrages = {"Power on sequences:", "Power on sequences:", "Power on sequences:", "Power on sequences:", "Power on sequences:"};
// The unit is in the label, so the field shows the bare number with one decimal, such as 12.3.
// Changing the unit here without converting the value would falsify the display.
inline constexpr Texts5 SystLabelDureeUtilisation = {"Operating time(hours):", "Operating time(hours):", "Operating time(hours):", "Operating time(hours):", "Operating time(hours):"};
// The date shown below it follows the language in its order of day and month, while the label is
// the same for all.
inline constexpr Texts5 SystLabelDateCalibration = {"Last calibration date:", "Last calibration date:", "Last calibration date:", "Last calibration date:", "Last calibration date:"};
// The date under this label is computed, not read: it is the last calibration with one added to
// the year, so 5/3/2020 leads to 5/3/2021. The label presents it as a due date.
inline constexpr Texts5 SystLabelNextCalibration = {"Next calibration date:", "Next calibration date:", "Next calibration date:", "Next calibration date:", "Next calibration date:"};
// French has its own title, the other four languages use "Print". The question texts of the same
// window are in English for all.
inline constexpr Texts5 PanelPrintTitle = {"Print", "Impression", "Print", "Print", "Print"};
// The windows to choose from are named by PanelControl, PanelTrace, PanelXY, PanelFFT and
// PanelMeasAuto, which are worded as list entries and not as window titles.
inline constexpr Texts5 ImprimerLabelTextMsg = {"Select the windows to be printed:", "Select the windows to be printed:", "Select the windows to be printed:", "Select the windows to be printed:", "Select the windows to be printed:"};
inline constexpr Texts5 ImprimerLabelTextMsg2 = {"Select the printer:", "Select the printer:", "Select the printer:", "Select the printer:", "Select the printer:"};
// Portrait and landscape exclude each other, so exactly one of the two should be selected.
inline constexpr Texts5 ImprimerLabelPortrait = {"Portrait", "Portrait", "Portrait", "Portrait", "Portrait"};
inline constexpr Texts5 ImprimerLabelPaysage = {"Landscape", "Landscape", "Landscape", "Landscape", "Landscape"};
// These names describe kinds of window and leave out the mode. PanelCtrlSTitle and its relatives
// are the titles that appear on the windows themselves.
inline constexpr Texts5 PanelControl = {"Control panel", "Control panel", "Control panel", "Control panel", "Control panel"};
inline constexpr Texts5 PanelTrace = {"Waveform panel", "Waveform panel", "Waveform panel", "Waveform panel", "Waveform panel"};
inline constexpr Texts5 PanelXY = {"XY graph", "XY graph", "XY graph", "XY graph", "XY graph"};
inline constexpr Texts5 PanelFFT = {"FFT graph", "FFT graph", "FFT graph", "FFT graph", "FFT graph"};
inline constexpr Texts5 PanelMeasAuto = {"Automatic measurements", "Automatic measurements", "Automatic measurements", "Automatic measurements", "Automatic measurements"};
// The shortcut letter is L here and E for BoutonExporterExcel, so the two buttons can stand side
// by side. A translation has to keep the letters different.
inline constexpr Texts5 BoutonLancerExcel = {"__Launch Excel", "__Launch Excel", "__Launch Excel", "__Launch Excel", "__Launch Excel"};
// Sensible after the spreadsheet is running, which ExcelPret reports. ErreurLancerExcel is the
// message when that step fails.
inline constexpr Texts5 BoutonExporterExcel = {"__Export", "__Export", "__Export", "__Export", "__Export"};
// The warning is about the Zoom window, whose curves are lost when the latest acquisition takes
// their place. It ends with a question and needs a yes and a no before anything is replaced.
inline constexpr Texts5 MsgEcraserEchant = {"The curves in the Zoom window will be replaced by the last acquisition.\nDo you want to continue?\n", "The curves in the Zoom window will be replaced by the last acquisition.\nDo you want to continue?\n", "The curves in the Zoom window will be replaced by the last acquisition.\nDo you want to continue?\n", "The curves in the Zoom window will be replaced by the last acquisition.\nDo you want to continue?\n", "The curves in the Zoom window will be replaced by the last acquisition.\nDo you want to continue?\n"};
// RepTravail, Parcourir and ErreurRepertoire belong to one task: the label of the folder, the
// button that selects it and the message when it does not exist.
inline constexpr Texts5 RepTravail = {"Working Directory", "Working Directory", "Working Directory", "Working Directory", "Working Directory"};
inline constexpr Texts5 Parcourir = {"Browse...", "Browse...", "Browse...", "Browse...", "Browse..."};
// Worth testing when the folder is used and not just when it is chosen, since it may have been
// removed or renamed in between.
inline constexpr Texts5 ErreurRepertoire = {"Working directory not found", "Working directory not found", "Working directory not found", "Working directory not found", "Working directory not found"};
// The failure of the first step of an export. ErreurEcriture covers a failure later on, when the
// program runs but does not take the data.
inline constexpr Texts5 ErreurLancerExcel = {"Cannot launch EXCEL", "Cannot launch EXCEL", "Cannot launch EXCEL", "Cannot launch EXCEL", "Cannot launch EXCEL"};
// Marks the point from which data can be written. MsgFin is the corresponding notice at the end.
inline constexpr Texts5 ExcelPret = {"EXCEL Ready!\n", "EXCEL Ready!\n", "EXCEL Ready!\n", "EXCEL Ready!\n", "EXCEL Ready!\n"};
// Labels the name of the sheet that is to be filled; if that name is taken, MsgEcraser asks what
// to do.
inline constexpr Texts5 TitreFeuille = {"EXCEL Sheet", "EXCEL Sheet", "EXCEL Sheet", "EXCEL Sheet", "EXCEL Sheet"};
// Has to be answered before the first cell is written, as the old data cannot be brought back from
// here.
inline constexpr Texts5 MsgEcraser = {"Sheet already exists!    Overwrite Data?\n", "Sheet already exists!    Overwrite Data?\n", "Sheet already exists!    Overwrite Data?\n", "Sheet already exists!    Overwrite Data?\n", "Sheet already exists!    Overwrite Data?\n"};
inline constexpr Texts5 ErreurEcriture = {"Error writing to EXCEL", "Error writing to EXCEL", "Error writing to EXCEL", "Error writing to EXCEL", "Error writing to EXCEL"};
// Promises that the Escape key stops the work. Whatever runs behind this text therefore has to
// check for the key, or the promise is empty.
inline constexpr Texts5 Attendre = {"Please wait ... <Esc> to abort", "Please wait ... <Esc> to abort", "Please wait ... <Esc> to abort", "Please wait ... <Esc> to abort", "Please wait ... <Esc> to abort"};
inline constexpr Texts5 MsgFin = {"Sheet ready.\n", "Sheet ready.\n", "Sheet ready.\n", "Sheet ready.\n", "Sheet ready.\n"};
// A notice before the program is closed, which gives the user a chance to save. After the closing
// it would come too late.
inline constexpr Texts5 FermerExcel = {"Warning!  EXCEL will be closed", "Warning!  EXCEL will be closed", "Warning!  EXCEL will be closed", "Warning!  EXCEL will be closed", "Warning!  EXCEL will be closed"};
// Singular, although the table's name has the plural form; a number behind it gives "Fault 3" if a
// blank is put in between.
inline constexpr Texts5 Defauts = {"Fault", "Fault", "Fault", "Fault", "Fault"};
// Every entry is five characters wide: English, French and Italian are padded with one blank,
// while "Datum" and "Fecha" fill the width by themselves. Trimming the blanks would shift what
// follows in some languages and not in others.
inline constexpr Texts5 Date = {"Date ", "Date ", "Datum", "Fecha", "Data "};
inline constexpr Texts5 MessageExcel = {"Message", "Message", "Message", "Message", "Message"};
// Title for the update of the instrument's program; the menu entry that speaks of the same thing
// is itemMenuUtilMAJ.
inline constexpr Texts5 PanelMAJTitle = {"Automatic update", "Automatic update", "Automatic update", "Automatic update", "Automatic update"};
// Runs on into SiteSupport: together they read "You can find the file update on the Support Site".
// There is no blank at the end, so joining the strings needs one, and a translation has to split
// its sentence at a point that suits both.
inline constexpr Texts5 TrouverMAJ = {"You can find the file update on the", "You can find the file update on the", "You can find the file update on the", "You can find the file update on the", "You can find the file update on the"};
// The end of the sentence begun by TrouverMAJ, kept apart so that it can be shown as something to
// click.
inline constexpr Texts5 SiteSupport = {"Support Site", "Support Site", "Support Site", "Support Site", "Support Site"};
// The pattern tells the user which files to look for. A file filter has to use the same extension.
inline constexpr Texts5 FichierMAJ = {"File update (*.bin)", "File update (*.bin)", "File update (*.bin)", "File update (*.bin)", "File update (*.bin)"};
// Reads as the end of a number put before it, as in "5 minutes approx.", and has no leading blank
// of its own.
inline constexpr Texts5 InfoMAJ = {"minutes approx.", "minutes approx.", "minutes approx.", "minutes approx.", "minutes approx."};
// The four steps carry their number in the text and are separate tables. Their order is the order
// of the work: formatting, downloading, writing, rebooting. After the first step the old content
// is gone, so a failure from there on leaves the instrument without a finished update.
inline constexpr Texts5 Led1MAJ = {"1 - Memory formatting", "1 - Memory formatting", "1 - Memory formatting", "1 - Memory formatting", "1 - Memory formatting"};
// Downloading brings the program to the instrument; writing it to permanent memory is the next
// step, which is why the two have separate failure messages.
inline constexpr Texts5 Led2MAJ = {"2 - Program downloading", "2 - Program downloading", "2 - Program downloading", "2 - Program downloading", "2 - Program downloading"};
inline constexpr Texts5 Led3MAJ = {"3 - Program writing", "3 - Program writing", "3 - Program writing", "3 - Program writing", "3 - Program writing"};
// The last step has no sentence of its own in the MsgErreurMajSoft group, which covers steps 1 to
// 3.
inline constexpr Texts5 Led4MAJ = {"4 - Rebooting the oscilloscope", "4 - Rebooting the oscilloscope", "4 - Rebooting the oscilloscope", "4 - Rebooting the oscilloscope", "4 - Rebooting the oscilloscope"};
// General wording that suits each of the four steps, so the step itself has to be visible
// elsewhere.
inline constexpr Texts5 ProgressionMAJ = {"In progress ...", "In progress ...", "In progress ...", "In progress ...", "In progress ..."};
// The file was found but cannot be used. MsgErreurOuvertureFichierFlash is for a file that is not
// there. Both can be settled before the instrument's memory is touched.
inline constexpr Texts5 MsgErreurFichierFlash = {"Wrong file update", "Wrong file update", "Wrong file update", "Wrong file update", "Wrong file update"};
inline constexpr Texts5 MsgErreurOuvertureFichierFlash = {"The file update can't be found.", "The file update can't be found.", "The file update can't be found.", "The file update can't be found.", "The file update can't be found."};
// Ends with a blank so that the step number can be added directly: with 2 it reads "Update
// failure. - step 2". Trimming the string would join the number to the word.
inline constexpr Texts5 MsgErreurFlash = {"Update failure. - step ", "Update failure. - step ", "Update failure. - step ", "Update failure. - step ", "Update failure. - step "};
// Starts with two line breaks, so it can follow a heading such as MsgErreurFlash with an empty
// line between them. The number at the end of the name equals the step in Led1MAJ to Led3MAJ;
// showing the wrong one would give advice for another step.
inline constexpr Texts5 MsgErreurMajSoftPh1 = {"\n\nMemory formatting failed.\n\nCheck that the instrument is powered and correctly connected.\nTry to reconnect the scope ...", "\n\nMemory formatting failed.\n\nCheck that the instrument is powered and correctly connected.\nTry to reconnect the scope ...", "\n\nMemory formatting failed.\n\nCheck that the instrument is powered and correctly connected.\nTry to reconnect the scope ...", "\n\nMemory formatting failed.\n\nCheck that the instrument is powered and correctly connected.\nTry to reconnect the scope ...", "\n\nMemory formatting failed.\n\nCheck that the instrument is powered and correctly connected.\nTry to reconnect the scope ..."};
// Same build as the message for the first step, with just the opening sentence changed. The advice
// to reconnect assumes that the instrument still answers after a failed download.
inline constexpr Texts5 MsgErreurMajSoftPh2 = {"\n\nProgram downloading failed.\n\nCheck that the instrument is powered and correctly connected.\nTry to reconnect the scope ...", "\n\nProgram downloading failed.\n\nCheck that the instrument is powered and correctly connected.\nTry to reconnect the scope ...", "\n\nProgram downloading failed.\n\nCheck that the instrument is powered and correctly connected.\nTry to reconnect the scope ...", "\n\nProgram downloading failed.\n\nCheck that the instrument is powered and correctly connected.\nTry to reconnect the scope ...", "\n\nProgram downloading failed.\n\nCheck that the instrument is powered and correctly connected.\nTry to reconnect the scope ..."};
// Differs from the other two by the wait of 3 minutes: the instrument may still be installing the
// file it received, and reconnecting or switching it off at once could interrupt that. The figure
// is fixed in the text.
inline constexpr Texts5 MsgErreurMajSoftPh3 = {"\n\nProgram writing failed.\n\nCheck the instrument is powered and correctly connected.\nWait 3 minutes until the instrument installs the file downloaded,\nthen try to reconnect the scope ...", "\n\nProgram writing failed.\n\nCheck the instrument is powered and correctly connected.\nWait 3 minutes until the instrument installs the file downloaded,\nthen try to reconnect the scope ...", "\n\nProgram writing failed.\n\nCheck the instrument is powered and correctly connected.\nWait 3 minutes until the instrument installs the file downloaded,\nthen try to reconnect the scope ...", "\n\nProgram writing failed.\n\nCheck the instrument is powered and correctly connected.\nWait 3 minutes until the instrument installs the file downloaded,\nthen try to reconnect the scope ...", "\n\nProgram writing failed.\n\nCheck the instrument is powered and correctly connected.\nWait 3 minutes until the instrument installs the file downloaded,\nthen try to reconnect the scope ..."};
// Shares its words with itemMenuAffichInfosVoies, the menu entry for the same subject.
inline constexpr Texts5 PanelScale_VTitle = {"Vertical unit", "Vertical unit", "Vertical unit", "Vertical unit", "Vertical unit"};
// The limit of three characters is a promise made in the text; the entry field needs the same
// maximum. A unit such as "bar" fits, "mbar" does not.
inline constexpr Texts5 Scale_VLabelUnite = {"Measure unit (3 characters max.):", "Measure unit (3 characters max.):", "Measure unit (3 characters max.):", "Measure unit (3 characters max.):", "Measure unit (3 characters max.):"};
inline constexpr Texts5 PanelConnectTitle = {"USB connection", "USB connection", "USB connection", "USB connection", "USB connection"};
// Asks for an action and then waits, so the display should end when the cable is detected or the
// user gives up.
inline constexpr Texts5 ConnectLabelTextMsg = {"Please connect the USB cable ...", "Please connect the USB cable ...", "Please connect the USB cable ...", "Please connect the USB cable ...", "Please connect the USB cable ..."};
// Comes before ConnectUSBMsg: first all links and the supply are removed, then they are connected
// again. Both texts end each line with a carriage return, as the shortcut lists do.
inline constexpr Texts5 DisConnectUSBMsg = {"You must disconnect your oscilloscope (power supply, USB and Ethernet).\r", "You must disconnect your oscilloscope (power supply, USB and Ethernet).\r", "You must disconnect your oscilloscope (power supply, USB and Ethernet).\r", "You must disconnect your oscilloscope (power supply, USB and Ethernet).\r", "You must disconnect your oscilloscope (power supply, USB and Ethernet).\r"};
// The wait of 40 s agrees with the time in MsgEchecConnexionEthernet. Answering 'OK' earlier would
// start the search before the instrument has finished starting, so it might not be found.
inline constexpr Texts5 ConnectUSBMsg = {"You can connect now your oscilloscope in USB and/or Ethernet.\rAlso connect the instrument to the mains.\rWait 40s, then click 'OK'.\r", "You can connect now your oscilloscope in USB and/or Ethernet.\rAlso connect the instrument to the mains.\rWait 40s, then click 'OK'.\r", "You can connect now your oscilloscope in USB and/or Ethernet.\rAlso connect the instrument to the mains.\rWait 40s, then click 'OK'.\r", "You can connect now your oscilloscope in USB and/or Ethernet.\rAlso connect the instrument to the mains.\rWait 40s, then click 'OK'.\r", "You can connect now your oscilloscope in USB and/or Ethernet.\rAlso connect the instrument to the mains.\rWait 40s, then click 'OK'.\r"};
// The USB and the Ethernet lists have a heading each, which lets the same list control serve both
// if the heading changes with the link.
inline constexpr Texts5 ListeUSB = {"List of instruments connected by USB", "List of instruments connected by USB", "List of instruments connected by USB", "List of instruments connected by USB", "List of instruments connected by USB"};
inline constexpr Texts5 ListeEthernet = {"List of instruments connected by Ethernet", "List of instruments connected by Ethernet", "List of instruments connected by Ethernet", "List of instruments connected by Ethernet", "List of instruments connected by Ethernet"};
// Just "Definition"; that a mathematical function is meant becomes clear from the labels inside
// the window.
inline constexpr Texts5 PanelMathTitle = {"Definition", "Definition", "Definition", "Definition", "Definition"};
// Contrasts with MathLabelTxtMsg, the label for choosing a ready-made function instead of typing
// one.
inline constexpr Texts5 MathLabelFonction = {"Keyboard input:", "Keyboard input:", "Keyboard input:", "Keyboard input:", "Keyboard input:"};
// Applying and saving are separate: a function can be used without a file, and MathSauvegarde
// covers the file.
inline constexpr Texts5 MathLabelApply = {"Apply the function", "Apply the function", "Apply the function", "Apply the function", "Apply the function"};
// The general button for opening, with dots because a file choice follows. BoutonEnregistrer is
// its partner for saving.
inline constexpr Texts5 BoutonOuvrir = {"Open...", "Open...", "Open...", "Open...", "Open..."};
inline constexpr Texts5 BoutonEnregistrer = {"Save...", "Save...", "Save...", "Save...", "Save..."};
// Confirms typed text, so it is not another name for opening or saving.
inline constexpr Texts5 MathBoutonSaisir = {"Enter", "Enter", "Enter", "Enter", "Enter"};
// Empties or restores the entry; unlike BoutonSupprimer it has no shortcut mark.
inline constexpr Texts5 MathBoutonRAZ = {"Reset", "Reset", "Reset", "Reset", "Reset"};
// The numbered MathLabelTxtMsg tables label different areas of one window: predefined functions,
// keywords, files and the function itself. The numbers tell them apart and imply no index.
inline constexpr Texts5 MathLabelTxtMsg = {"Predefined function editing:", "Predefined function editing:", "Predefined function editing:", "Predefined function editing:", "Predefined function editing:"};
// Introduces the words the formula understands. A keyword added to the formula's parser also has
// to be added to the list under this label.
inline constexpr Texts5 MathLabelTxtMsg2 = {"Known keywords list:", "Known keywords list:", "Known keywords list:", "Known keywords list:", "Known keywords list:"};
inline constexpr Texts5 MathLabelTxtMsg3 = {"'.FCT' files management:", "'.FCT' files management:", "'.FCT' files management:", "'.FCT' files management:", "'.FCT' files management:"};
inline constexpr Texts5 MathLabelTxtMsg4 = {"Function:", "Function:", "Function:", "Function:", "Function:"};
// A full sentence for the head of a file dialog or a balloon, while MathLabelTxtMsg3 is the short
// label of the area.
inline constexpr Texts5 MathSauvegarde = {"Save the mathematical function in a '*.FCT' file", "Save the mathematical function in a '*.FCT' file", "Save the mathematical function in a '*.FCT' file", "Save the mathematical function in a '*.FCT' file", "Save the mathematical function in a '*.FCT' file"};
inline constexpr Texts5 MathOuvrir = {"Recall a mathematical function from a '*.FCT' file", "Recall a mathematical function from a '*.FCT' file", "Recall a mathematical function from a '*.FCT' file", "Recall a mathematical function from a '*.FCT' file", "Recall a mathematical function from a '*.FCT' file"};
// The colon separates the graph from what is chosen for it: an XY graph needs two sources, one for
// each axis.
inline constexpr Texts5 PanelSrc_XYTitle = {"XY: Sources", "XY: Sources", "XY: Sources", "XY: Sources", "XY: Sources"};
// Titles of the curve windows by mode, in parallel with the control titles: this one for the
// oscilloscope, PanelTraceRTitle for the recorder and PanelTraceATitle for the analyser.
inline constexpr Texts5 PanelTraceTitle = {"Oscilloscope Trace", "Oscilloscope Trace", "Oscilloscope Trace", "Oscilloscope Trace", "Oscilloscope Trace"};
// The duration tells how long old traces stay on the screen. SPO_DureeInf is the choice that never
// clears them, so it must not be treated as a number.
inline constexpr Texts5 SPO_Duree = {"Duration", "Duration", "Duration", "Duration", "Duration"};
inline constexpr Texts5 SPO_DureeInf = {"infinite", "infinite", "infinite", "infinite", "infinite"};
inline constexpr Texts5 SPO_Multicolor = {"Multicolor", "Multicolor", "Multicolor", "Multicolor", "Multicolor"};
// Names F5, which RaccourciClavier1 lists as the full autoset. The key depends on the window in
// use, so a change to either meaning needs both texts looked at.
inline constexpr Texts5 Refresh = {"Refresh (F5)", "Refresh (F5)", "Refresh (F5)", "Refresh (F5)", "Refresh (F5)"};
// A notice in upper case for the state opposite to itemMenuHorizSignalRp; it should be visible
// exactly when that option is off.
inline constexpr Texts5 InfoModeSignalNonRepetitif = {"NON REPETITIVE SIGNAL", "NON REPETITIVE SIGNAL", "NON REPETITIVE SIGNAL", "NON REPETITIVE SIGNAL", "NON REPETITIVE SIGNAL"};
// Has the "XY" in front of the oscilloscope title. PanelXY is the short name of the same graph for
// the print dialog.
inline constexpr Texts5 PanelTraceXYTitle = {"XY Oscilloscope Trace", "XY Oscilloscope Trace", "XY Oscilloscope Trace", "XY Oscilloscope Trace", "XY Oscilloscope Trace"};
inline constexpr Texts5 PanelTraceRTitle = {"Recorder Trace", "Recorder Trace", "Recorder Trace", "Recorder Trace", "Recorder Trace"};
// Ends with a colon and leaves the count to be shown behind it.
inline constexpr Texts5 PanelTraceRNbFichier = {"Number of files:", "Number of files:", "Number of files:", "Number of files:", "Number of files:"};
inline constexpr Texts5 PanelTraceATitle = {"Harmonic Analyser Trace", "Harmonic Analyser Trace", "Harmonic Analyser Trace", "Harmonic Analyser Trace", "Harmonic Analyser Trace"};
// These six words label the read-outs of the harmonic analysis. They are established terms or
// symbols, so equal entries in several languages cause no misunderstanding.
inline constexpr Texts5 TraceALabelSignal = {"Signal", "Signal", "Signal", "Signal", "Signal"};
// THD relates the energy of the harmonics to the fundamental: with a fundamental of 10 V and one
// harmonic of 1 V, the distortion is 10 percent.
inline constexpr Texts5 TraceALabelTHD = {"THD", "THD", "THD", "THD", "THD"};
inline constexpr Texts5 TraceALabelVrms = {"Vrms", "Vrms", "Vrms", "Vrms", "Vrms"};
// The ratio needs a reference, named by the entries of TraceAReferenceMesureHarmonique. With
// another reference, the same harmonic gives another ratio.
inline constexpr Texts5 TraceALabelRatio = {"Ratio", "Ratio", "Ratio", "Ratio", "Ratio"};
// As with the ratio, a phase is meaningful only against a reference, so both read-outs change
// together when it does.
inline constexpr Texts5 TraceALabelPhase = {"Phase", "Phase", "Phase", "Phase", "Phase"};
inline constexpr Texts5 TraceALabelFrequence = {"Freq", "Freq", "Freq", "Freq", "Freq"};
// This label and the 18 after it are six characters wide with the equals sign in the last place,
// so the values line up in a fixed-width font. Shorter symbols are padded with blanks before the
// sign. A changed or translated label has to keep the width.
inline constexpr Texts5 MeasLabelVmin = {"Vmin =", "Vmin =", "Vmin =", "Vmin =", "Vmin ="};
// The highest sample. MeasLabelVhaut is different: it is the settled upper level, which excludes
// overshoot.
inline constexpr Texts5 MeasLabelVmax = {"Vmax =", "Vmax =", "Vmax =", "Vmax =", "Vmax ="};
// Peak to peak is the highest minus the lowest value: from -1 V to 3 V it is 4 V. Two blanks fill
// the label to six characters.
inline constexpr Texts5 MeasLabelVpp = {"Vpp  =", "Vpp  =", "Vpp  =", "Vpp  =", "Vpp  ="};
// The lower settled level. For a pulse with ringing it lies above the minimum, which is why both
// are shown.
inline constexpr Texts5 MeasLabelVbas = {"Vlow =", "Vlow =", "Vlow =", "Vlow =", "Vlow ="};
// The word fills all five places before the equals sign, so it sets the width that the other
// labels are padded to.
inline constexpr Texts5 MeasLabelVhaut = {"Vhigh=", "Vhigh=", "Vhigh=", "Vhigh=", "Vhigh="};
// Amplitude is the distance between the two settled levels, so 0 V and 3 V give 3 V even if peaks
// reach 3.4 V. The peak-to-peak value would include the peaks.
inline constexpr Texts5 MeasLabelVamp = {"Vamp =", "Vamp =", "Vamp =", "Vamp =", "Vamp ="};
// The effective value: a pure sine of 10 V peak gives about 7.07 V. It includes any constant part
// of the signal.
inline constexpr Texts5 MeasLabelVeff = {"Vrms =", "Vrms =", "Vrms =", "Vrms =", "Vrms ="};
// The average may be near zero for a signal with a large effective value, as with a sine around
// zero, so neither can stand in for the other.
inline constexpr Texts5 MeasLabelVmoy = {"Vavg =", "Vavg =", "Vavg =", "Vavg =", "Vavg ="};
// Overshoot above the upper level; its counterpart MeasLabelDep_m stands at the end of this group,
// so the two are not neighbours in the order of declaration.
inline constexpr Texts5 MeasLabelDep_p = {"Over+=", "Over+=", "Over+=", "Over+=", "Over+="};
inline constexpr Texts5 MeasLabelSum = {"Sum  =", "Sum  =", "Sum  =", "Sum  =", "Sum  ="};
// Rise and fall times are usually taken between 10 and 90 percent of the amplitude, so they depend
// on the settled levels and not on the peaks.
inline constexpr Texts5 MeasLabelTm = {"Trise=", "Trise=", "Trise=", "Trise=", "Trise="};
inline constexpr Texts5 MeasLabelTd = {"Tfall=", "Tfall=", "Tfall=", "Tfall=", "Tfall="};
// Width of the positive pulse. Together with MeasLabelL_m it makes up one period: 2 ms and 3 ms
// add up to 5 ms.
inline constexpr Texts5 MeasLabelL_p = {"W+   =", "W+   =", "W+   =", "W+   =", "W+   ="};
inline constexpr Texts5 MeasLabelL_m = {"W-   =", "W-   =", "W-   =", "W-   =", "W-   ="};
// Period and frequency are reciprocals, so 5 ms belongs to 200 Hz. If the two read-outs ever
// disagree, they come from different acquisitions.
inline constexpr Texts5 MeasLabelPer = {"T    =", "T    =", "T    =", "T    =", "T    ="};
inline constexpr Texts5 MeasLabelFreq = {"F    =", "F    =", "F    =", "F    =", "F    ="};
// The letters mean duty cycle and not direct current: the positive width divided by the period, so
// 2 ms in 5 ms is 40 percent.
inline constexpr Texts5 MeasLabelRC = {"DC   =", "DC   =", "DC   =", "DC   =", "DC   ="};
// A count without a unit, unlike the voltages and times around it.
inline constexpr Texts5 MeasLabelNb = {"N    =", "N    =", "N    =", "N    =", "N    ="};
inline constexpr Texts5 MeasLabelDep_m = {"Over-=", "Over-=", "Over-=", "Over-=", "Over-="};
// The line break splits the heading into two lines to suit a narrow column. A translation needs a
// break at a sensible place too, or it becomes wider than the column.
inline constexpr Texts5 MeasCurseurs = {"Measurements between\ncursors", "Measurements between\ncursors", "Measurements between\ncursors", "Measurements between\ncursors", "Measurements between\ncursors"};
// Repeats the title of PanelTraceTitle behind "Capture: ". The full text is stored and not put
// together at run time, so a changed trace title has to be changed here as well.
inline constexpr Texts5 PanelZoomSTitle = {"Capture: Oscilloscope Trace", "Capture: Oscilloscope Trace", "Capture: Oscilloscope Trace", "Capture: Oscilloscope Trace", "Capture: Oscilloscope Trace"};
inline constexpr Texts5 PanelZoomRTitle = {"Capture: Recorder Trace", "Capture: Recorder Trace", "Capture: Recorder Trace", "Capture: Recorder Trace", "Capture: Recorder Trace"};
// The pattern shows the order in which date and time appear: the month comes first in English, the
// day in the other four. Capital MM is the month and small mm the minutes. All entries are 20
// characters long, so one field width suits them all. DatesCalibration follows another rule for
// English, with the year first.
inline constexpr Texts5 RecDateDefaut = {"MM/DD/YYYY, hh:mm:ss", "JJ/MM/AAAA, hh:mm:ss", "TT/MM/JJJJ, hh:mm:ss", "DD/MM/AAAA, hh:mm:ss", "GG/MM/AAAA, oo:mm:ss"};
// The singular beside jourRec: 1 day, 2 days.
inline constexpr Texts5 RecJour = {"day", "day", "day", "day", "day"};
// The capture has its own information window, with the control title behind "Capture: ".
// PanelCtrlRTitle has an Italian wording, but PanelInfoZRTitle does not take it over, because each
// string stands for itself.
inline constexpr Texts5 PanelInfoZSTitle = {"Capture: Oscilloscope Control", "Capture: Oscilloscope Control", "Capture: Oscilloscope Control", "Capture: Oscilloscope Control", "Capture: Oscilloscope Control"};
inline constexpr Texts5 PanelInfoZRTitle = {"Capture: Recorder Control", "Capture: Recorder Control", "Capture: Recorder Control", "Capture: Recorder Control", "Capture: Recorder Control"};
inline constexpr Texts5 PanelDefautTitle = {"Display faults", "Display faults", "Display faults", "Display faults", "Display faults"};
// Column headings spaced by blanks, which have to stand above the columns of the list below. The
// degree sign takes two bytes in UTF-8 and one in Windows-1252, so positions counted in bytes are
// one further along in the UTF-8 form.
inline constexpr Texts5 PanelDefautLabelDefauts = {" N°            Start time                     End time", " N°            Start time                     End time", " N°            Start time                     End time", " N°            Start time                     End time", " N°            Start time                     End time"};
// The leading blanks indent the entry under the headings. The number ten is part of the text and
// has to match the size of the group that the entry shows.
inline constexpr Texts5 PanelDefautItem10Defauts = {"       10 faults", "       10 faults", "       10 faults", "       10 faults", "       10 faults"};
// Title of the window where a connection is chosen: a known instrument (CommLabelExistant) or a
// new one (CommLabelNouveau).
inline constexpr Texts5 PanelCommTitle = {"Start of an oscilloscope", "Start of an oscilloscope", "Start of an oscilloscope", "Start of an oscilloscope", "Start of an oscilloscope"};
// Tells apart two instruments of the same model, whose names alone could be equal.
inline constexpr Texts5 NumSerie = {"Serial number", "Serial number", "Serial number", "Serial number", "Serial number"};
// The column or field for the name that the user gave; NouveauLabelNom asks for that name when the
// instrument is created.
inline constexpr Texts5 CommLabelListe = {"Name", "Name", "Name", "Name", "Name"};
inline constexpr Texts5 CommLabelExistant = {"Existing Oscilloscope", "Existing Oscilloscope", "Existing Oscilloscope", "Existing Oscilloscope", "Existing Oscilloscope"};
// Without a shortcut mark, in contrast to BoutonNouveau, so it can label a choice where the
// underscores would have no use.
inline constexpr Texts5 CommLabelNouveau = {"New", "New", "New", "New", "New"};
// The first line is the name of the function and the rest says which settings it may alter. That
// matters because an autoset overwrites what the user set by hand. The vertical and the horizontal
// version each list the smaller part they change.
inline constexpr Texts5 AutosetComplet = {"Autoset complete.\nThe time base, vertical sensitivity, couplings,\noffset and trigger settings can be modified.", "Autoset complete.\nThe time base, vertical sensitivity, couplings,\noffset and trigger settings can be modified.", "Autoset complete.\nThe time base, vertical sensitivity, couplings,\noffset and trigger settings can be modified.", "Autoset complete.\nThe time base, vertical sensitivity, couplings,\noffset and trigger settings can be modified.", "Autoset complete.\nThe time base, vertical sensitivity, couplings,\noffset and trigger settings can be modified."};
// Leaves the time base and the trigger alone, which is the reason to use it instead of the
// complete autoset.
inline constexpr Texts5 AutosetVertical = {"Vertical autoset.\nThe vertical sensitivity and the offset can be modified.", "Vertical autoset.\nThe vertical sensitivity and the offset can be modified.", "Vertical autoset.\nThe vertical sensitivity and the offset can be modified.", "Vertical autoset.\nThe vertical sensitivity and the offset can be modified.", "Vertical autoset.\nThe vertical sensitivity and the offset can be modified."};
// The counterpart for the time axis: sensitivity and offset stay as they are.
inline constexpr Texts5 AutosetHorizontal = {"Horizontal autoset.\nThe timebase can be modified.", "Horizontal autoset.\nThe timebase can be modified.", "Horizontal autoset.\nThe timebase can be modified.", "Horizontal autoset.\nThe timebase can be modified.", "Horizontal autoset.\nThe timebase can be modified."};
// Autorange keeps adjusting the sensitivity as the signal changes, whereas an autoset sets it
// once.
inline constexpr Texts5 AutorangeV = {"Vertical Autorange.\nAutomatic selection of vertical sensitivity.", "Vertical Autorange.\nAutomatic selection of vertical sensitivity.", "Vertical Autorange.\nAutomatic selection of vertical sensitivity.", "Vertical Autorange.\nAutomatic selection of vertical sensitivity.", "Vertical Autorange.\nAutomatic selection of vertical sensitivity."};
// The 50 000 points are the whole record, far more than a screen has columns, hence the tools for
// zooming. The figure is fixed in the text and has to agree with the memory depth in use.
inline constexpr Texts5 Capture = {"Capture.\nThis functions gives a static representation of the entire acquisition over 50 000 points.\nThese tools are used to zoom and navigate within the acquisition.", "Capture.\nThis functions gives a static representation of the entire acquisition over 50 000 points.\nThese tools are used to zoom and navigate within the acquisition.", "Capture.\nThis functions gives a static representation of the entire acquisition over 50 000 points.\nThese tools are used to zoom and navigate within the acquisition.", "Capture.\nThis functions gives a static representation of the entire acquisition over 50 000 points.\nThese tools are used to zoom and navigate within the acquisition.", "Capture.\nThis functions gives a static representation of the entire acquisition over 50 000 points.\nThese tools are used to zoom and navigate within the acquisition."};
// Half of the signal means the middle between its extremes: from 0 V to 4 V the level becomes 2 V.
// The text holds percent signs, so it has to be passed as an argument and not as a printf format.
inline constexpr Texts5 Level50 = {"Level 50%.\nThis function sets the trigger level at 50% of the signal.", "Level 50%.\nThis function sets the trigger level at 50% of the signal.", "Level 50%.\nThis function sets the trigger level at 50% of the signal.", "Level 50%.\nThis function sets the trigger level at 50% of the signal.", "Level 50%.\nThis function sets the trigger level at 50% of the signal."};
inline constexpr Texts5 ParamTrigAv = {"Advanced Trigger.", "Advanced Trigger.", "Advanced Trigger.", "Advanced Trigger.", "Advanced Trigger."};
// Ends with a colon although it is a title, so the name of the instrument can follow. The
// questions for the new instrument come in the tables after it.
inline constexpr Texts5 PanelNouveauTitle = {"Creation of a new instrument:", "Creation of a new instrument:", "Creation of a new instrument:", "Creation of a new instrument:", "Creation of a new instrument:"};
inline constexpr Texts5 NouveauLabelNom = {"Enter the instrument name:", "Enter the instrument name:", "Enter the instrument name:", "Enter the instrument name:", "Enter the instrument name:"};
// The answer selects the next text: NouveauTxtOui asks for the address the instrument already has,
// NouveauTxtNon for one to be written into it.
inline constexpr Texts5 NouveauTxtConfig = {"Has the instrument a programmed IP Address?", "Has the instrument a programmed IP Address?", "Has the instrument a programmed IP Address?", "Has the instrument a programmed IP Address?", "Has the instrument a programmed IP Address?"};
// The address must be the one already set in the instrument; typing another one here would not
// change it and no connection would be made.
inline constexpr Texts5 NouveauTxtOui = {"Enter the IP Address programmed in the instrument:", "Enter the IP Address programmed in the instrument:", "Enter the IP Address programmed in the instrument:", "Enter the IP Address programmed in the instrument:", "Enter the IP Address programmed in the instrument:"};
// Needs the USB cable, because an instrument without a valid address cannot yet be reached over
// the network to receive one.
inline constexpr Texts5 NouveauTxtNon = {"Enter the IP Address to program.\nConnect the USB cable to go on.", "Enter the IP Address to program.\nConnect the USB cable to go on.", "Enter the IP Address to program.\nConnect the USB cable to go on.", "Enter the IP Address to program.\nConnect the USB cable to go on.", "Enter the IP Address to program.\nConnect the USB cable to go on."};
// The blank after the colon leaves a gap before the address that is added. It shows the computer's
// own address, so the user can choose one in the same subnet.
inline constexpr Texts5 adressePC = {"Computer IP address : ", "Computer IP address : ", "Computer IP address : ", "Computer IP address : ", "Computer IP address : "};
// Concerns the subnet entry itself. ErreurAdrPCMasque is about an address that is valid but lies
// outside the computer's subnet.
inline constexpr Texts5 ErreurAdrSousReseau = {"There is a mistake in the subnet address", "There is a mistake in the subnet address", "There is a mistake in the subnet address", "There is a mistake in the subnet address", "There is a mistake in the subnet address"};
// A warning and not a refusal, since the address may be meant for another network. The middle
// sentence gives the consequence, the loss of contact, and has to remain in front of the question.
inline constexpr Texts5 ErreurAdrPCMasque = {"The IP address entered is not comptatible with the PC (subnet mask error).\nWarning! Once this address is programmed, the oscilloscope won't be reachable in this network.\nDo you want to go on?\n", "The IP address entered is not comptatible with the PC (subnet mask error).\nWarning! Once this address is programmed, the oscilloscope won't be reachable in this network.\nDo you want to go on?\n", "The IP address entered is not comptatible with the PC (subnet mask error).\nWarning! Once this address is programmed, the oscilloscope won't be reachable in this network.\nDo you want to go on?\n", "The IP address entered is not comptatible with the PC (subnet mask error).\nWarning! Once this address is programmed, the oscilloscope won't be reachable in this network.\nDo you want to go on?\n", "The IP address entered is not comptatible with the PC (subnet mask error).\nWarning! Once this address is programmed, the oscilloscope won't be reachable in this network.\nDo you want to go on?\n"};
// Names the window; PanelFFT is the name of the same kind of graph in the print dialog.
inline constexpr Texts5 PanelTraceFFTTitle = {"FFT Trace", "FFT Trace", "FFT Trace", "FFT Trace", "FFT Trace"};

// Item families: entry i, language L.
inline constexpr const char* const itemMenuVertEchelle[4][5] = {
    {"ch1 vertical unit", "ch1 vertical unit", "ch1 vertical unit", "ch1 vertical unit", "ch1 vertical unit"},
    {"ch2 vertical unit", "ch2 vertical unit", "ch2 vertical unit", "ch2 vertical unit", "ch2 vertical unit"},
    {"ch3 vertical unit", "ch3 vertical unit", "ch3 vertical unit", "ch3 vertical unit", "ch3 vertical unit"},
    {"ch4 vertical unit", "ch4 vertical unit", "ch4 vertical unit", "ch4 vertical unit", "ch4 vertical unit"}};
// Row i holds the text for function i + 1, so row 0 is "Math1...". The dots belong to each entry,
// as the definition window follows.
inline constexpr const char* const itemMenuVertMath[4][5] = {
    {"Math1...", "Math1...", "Math1...", "Math1...", "Math1..."},
    {"Math2...", "Math2...", "Math2...", "Math2...", "Math2..."},
    {"Math3...", "Math3...", "Math3...", "Math3...", "Math3..."},
    {"Math4...", "Math4...", "Math4...", "Math4...", "Math4..."}};
// A row is an array of five strings, just like Texts5, so itemMenuTrace[2] can be handed to Texte
// and gives "Trace3".
inline constexpr const char* const itemMenuTrace[4][5] = {
    {"Trace1", "Trace1", "Trace1", "Trace1", "Trace1"},
    {"Trace2", "Trace2", "Trace2", "Trace2", "Trace2"},
    {"Trace3", "Trace3", "Trace3", "Trace3", "Trace3"},
    {"Trace4", "Trace4", "Trace4", "Trace4", "Trace4"}};
// Uses the same row order as itemMenuTrace, so one trace index serves both families.
inline constexpr const char* const itemMenuMeasPhaseTrace[4][5] = {
    {"Trace1 Phase", "Trace1 Phase", "Trace1 Phase", "Trace1 Phase", "Trace1 Phase"},
    {"Trace2 Phase", "Trace2 Phase", "Trace2 Phase", "Trace2 Phase", "Trace2 Phase"},
    {"Trace3 Phase", "Trace3 Phase", "Trace3 Phase", "Trace3 Phase", "Trace3 Phase"},
    {"Trace4 Phase", "Trace4 Phase", "Trace4 Phase", "Trace4 Phase", "Trace4 Phase"}};
// Each trace goes to the reference of the same number: row 1 is "Trace2 -> Ref2". The text
// promises this pairing, so the copy behind an entry must not choose another reference.
inline constexpr const char* const itemMenuMemRef[4][5] = {
    {"Trace1 -> Ref1", "Trace1 -> Ref1", "Trace1 -> Ref1", "Trace1 -> Ref1", "Trace1 -> Ref1"},
    {"Trace2 -> Ref2", "Trace2 -> Ref2", "Trace2 -> Ref2", "Trace2 -> Ref2", "Trace2 -> Ref2"},
    {"Trace3 -> Ref3", "Trace3 -> Ref3", "Trace3 -> Ref3", "Trace3 -> Ref3", "Trace3 -> Ref3"},
    {"Trace4 -> Ref4", "Trace4 -> Ref4", "Trace4 -> Ref4", "Trace4 -> Ref4", "Trace4 -> Ref4"}};
// Indexed by the state of the acquisition, which is why texts repeat: rows 1 to 3 all show the
// pre-trigger text, and rows 6 and 7 both show "RUN". Merging equal rows would shift the ones
// behind them. Row 4 is translated in all languages, and Spanish has its own pre-trigger word. An
// index needs to stay within 0 to 8.
inline constexpr const char* const itemTracePhaseTrig[9][5] = {
    {"STOP", "STOP", "STOP", "STOP", "STOP"},
    {"PRE-TRIG", "PRE-TRIG", "PRE-TRIG", "PRE-DISP", "PRE-TRIG"},
    {"PRE-TRIG", "PRE-TRIG", "PRE-TRIG", "PRE-DISP", "PRE-TRIG"},
    {"PRE-TRIG", "PRE-TRIG", "PRE-TRIG", "PRE-DISP", "PRE-TRIG"},
    {"READY", "PRET", "BEREIT", "LISTO", "PRONTO"},
    {"POSTRIG", "POSTRIG", "POSTRIG", "POSTRIG", "POSTRIG"},
    {"RUN", "RUN", "RUN", "RUN", "RUN"},
    {"RUN", "RUN", "RUN", "RUN", "RUN"},
    {"", "", "", "", ""}};
// Row i stands for harmonic i + 1: row 0 is the fundamental, row 1 harmonic 2 and row 30 harmonic
// 31. Using the harmonic's order directly as the index would name the next one and run past the
// end at 31. The texts have no blank after the colon. The fundamental has its own French word.
inline constexpr const char* const TraceAReferenceMesureHarmonique[31][5] = {
    {"Ref:Fundamental", "Ref:Fondamental", "Ref:Fundamental", "Ref:Fundamental", "Ref:Fundamental"},
    {"Ref:Harmonic 2", "Ref:Harmonic 2", "Ref:Harmonic 2", "Ref:Harmonic 2", "Ref:Harmonic 2"},
    {"Ref:Harmonic 3", "Ref:Harmonic 3", "Ref:Harmonic 3", "Ref:Harmonic 3", "Ref:Harmonic 3"},
    {"Ref:Harmonic 4", "Ref:Harmonic 4", "Ref:Harmonic 4", "Ref:Harmonic 4", "Ref:Harmonic 4"},
    {"Ref:Harmonic 5", "Ref:Harmonic 5", "Ref:Harmonic 5", "Ref:Harmonic 5", "Ref:Harmonic 5"},
    {"Ref:Harmonic 6", "Ref:Harmonic 6", "Ref:Harmonic 6", "Ref:Harmonic 6", "Ref:Harmonic 6"},
    {"Ref:Harmonic 7", "Ref:Harmonic 7", "Ref:Harmonic 7", "Ref:Harmonic 7", "Ref:Harmonic 7"},
    {"Ref:Harmonic 8", "Ref:Harmonic 8", "Ref:Harmonic 8", "Ref:Harmonic 8", "Ref:Harmonic 8"},
    {"Ref:Harmonic 9", "Ref:Harmonic 9", "Ref:Harmonic 9", "Ref:Harmonic 9", "Ref:Harmonic 9"},
    {"Ref:Harmonic 10", "Ref:Harmonic 10", "Ref:Harmonic 10", "Ref:Harmonic 10", "Ref:Harmonic 10"},
    {"Ref:Harmonic 11", "Ref:Harmonic 11", "Ref:Harmonic 11", "Ref:Harmonic 11", "Ref:Harmonic 11"},
    {"Ref:Harmonic 12", "Ref:Harmonic 12", "Ref:Harmonic 12", "Ref:Harmonic 12", "Ref:Harmonic 12"},
    {"Ref:Harmonic 13", "Ref:Harmonic 13", "Ref:Harmonic 13", "Ref:Harmonic 13", "Ref:Harmonic 13"},
    {"Ref:Harmonic 14", "Ref:Harmonic 14", "Ref:Harmonic 14", "Ref:Harmonic 14", "Ref:Harmonic 14"},
    {"Ref:Harmonic 15", "Ref:Harmonic 15", "Ref:Harmonic 15", "Ref:Harmonic 15", "Ref:Harmonic 15"},
    {"Ref:Harmonic 16", "Ref:Harmonic 16", "Ref:Harmonic 16", "Ref:Harmonic 16", "Ref:Harmonic 16"},
    {"Ref:Harmonic 17", "Ref:Harmonic 17", "Ref:Harmonic 17", "Ref:Harmonic 17", "Ref:Harmonic 17"},
    {"Ref:Harmonic 18", "Ref:Harmonic 18", "Ref:Harmonic 18", "Ref:Harmonic 18", "Ref:Harmonic 18"},
    {"Ref:Harmonic 19", "Ref:Harmonic 19", "Ref:Harmonic 19", "Ref:Harmonic 19", "Ref:Harmonic 19"},
    {"Ref:Harmonic 20", "Ref:Harmonic 20", "Ref:Harmonic 20", "Ref:Harmonic 20", "Ref:Harmonic 20"},
    {"Ref:Harmonic 21", "Ref:Harmonic 21", "Ref:Harmonic 21", "Ref:Harmonic 21", "Ref:Harmonic 21"},
    {"Ref:Harmonic 22", "Ref:Harmonic 22", "Ref:Harmonic 22", "Ref:Harmonic 22", "Ref:Harmonic 22"},
    {"Ref:Harmonic 23", "Ref:Harmonic 23", "Ref:Harmonic 23", "Ref:Harmonic 23", "Ref:Harmonic 23"},
    {"Ref:Harmonic 24", "Ref:Harmonic 24", "Ref:Harmonic 24", "Ref:Harmonic 24", "Ref:Harmonic 24"},
    {"Ref:Harmonic 25", "Ref:Harmonic 25", "Ref:Harmonic 25", "Ref:Harmonic 25", "Ref:Harmonic 25"},
    {"Ref:Harmonic 26", "Ref:Harmonic 26", "Ref:Harmonic 26", "Ref:Harmonic 26", "Ref:Harmonic 26"},
    {"Ref:Harmonic 27", "Ref:Harmonic 27", "Ref:Harmonic 27", "Ref:Harmonic 27", "Ref:Harmonic 27"},
    {"Ref:Harmonic 28", "Ref:Harmonic 28", "Ref:Harmonic 28", "Ref:Harmonic 28", "Ref:Harmonic 28"},
    {"Ref:Harmonic 29", "Ref:Harmonic 29", "Ref:Harmonic 29", "Ref:Harmonic 29", "Ref:Harmonic 29"},
    {"Ref:Harmonic 30", "Ref:Harmonic 30", "Ref:Harmonic 30", "Ref:Harmonic 30", "Ref:Harmonic 30"},
    {"Ref:Harmonic 31", "Ref:Harmonic 31", "Ref:Harmonic 31", "Ref:Harmonic 31", "Ref:Harmonic 31"}};
// The number before the colon is the row plus one, so row 0 gives "1: Auto. measurements" and
// belongs to the first trace. An index of 4 would read past the end.
inline constexpr const char* const PanelMeasTitle[4][5] = {
    {"1: Auto. measurements", "1: Auto. measurements", "1: Auto. measurements", "1: Auto. measurements", "1: Auto. measurements"},
    {"2: Auto. measurements", "2: Auto. measurements", "2: Auto. measurements", "2: Auto. measurements", "2: Auto. measurements"},
    {"3: Auto. measurements", "3: Auto. measurements", "3: Auto. measurements", "3: Auto. measurements", "3: Auto. measurements"},
    {"4: Auto. measurements", "4: Auto. measurements", "4: Auto. measurements", "4: Auto. measurements", "4: Auto. measurements"}};

// The vocabulary by name, for lookups and checks over every table.
struct NamedTexts {
    // Expected to equal the identifier of the table. It is ordinary text, so the compiler does not
    // notice a spelling that differs, and a search by the right name would then miss the row.
    const char* name;
    // Points to the whole array of five and not to its first string, so the size stays part of the
    // type. The text of a language is reached with (*texts)[langue]. The tables have static
    // lifetime, so the pointer stays valid for the whole run.
    const Texts5* texts;
};
struct NamedFamily {
    // The name of the family, to be kept equal to its identifier, as in NamedTexts.
    const char* name;
    // Points to the first row of a family: entries[i] is one text and entries[i][langue] its
    // string. The type fixes five languages per row but says nothing about how many rows there
    // are.
    const char* const (*entries)[5];
    // The number of rows, needed because the pointer no longer carries it. It must not be larger
    // than the first dimension of the array, or a loop over the family would read beyond it.
    int count;
};
// Each row joins a name to the address of its table: for "MsgOui", (*texts)[1] is "Oui". Renaming
// a table means changing both halves, of which only the address is checked by the compiler. The
// array has no end mark, so code must walk it by its size. Because the tables are inline
// constants, every source file that includes the header shares the same objects and their
// addresses can be compared.
inline constexpr NamedTexts kVocabulaire[] = {
    {"MsgAttention", &MsgAttention},
    {"MsgErreur", &MsgErreur},
    {"MsgAttente", &MsgAttente},
    {"MsgInformation", &MsgInformation},
    {"MsgOui", &MsgOui},
    {"MsgNon", &MsgNon},
    {"MsgAnnuler", &MsgAnnuler},
    {"MsgQuitterApplication", &MsgQuitterApplication},
    {"MsgQuitterApp", &MsgQuitterApp},
    {"MsgNewConnexion", &MsgNewConnexion},
    {"InstallDriver", &InstallDriver},
    {"RaccourciClavier0", &RaccourciClavier0},
    {"RaccourciClavier1", &RaccourciClavier1},
    {"RaccourciClavier2", &RaccourciClavier2},
    {"Raccourci", &Raccourci},
    {"TitreErreurFichier", &TitreErreurFichier},
    {"TitreErreurChecksum", &TitreErreurChecksum},
    {"MsgErreurOuvertureFichier", &MsgErreurOuvertureFichier},
    {"MsgErreurCreationFichier", &MsgErreurCreationFichier},
    {"MsgRapatriementFichiers", &MsgRapatriementFichiers},
    {"MsgEffacementFichier", &MsgEffacementFichier},
    {"MsgErreurFichierUIR", &MsgErreurFichierUIR},
    {"MsgErreurFichierSetup", &MsgErreurFichierSetup},
    {"MsgErreurOuvertureFichierSetup", &MsgErreurOuvertureFichierSetup},
    {"MsgErreurCreationFichierSetup", &MsgErreurCreationFichierSetup},
    {"MsgCmdePossibleAvecEthernet", &MsgCmdePossibleAvecEthernet},
    {"MsgDeclenchementDiffereRecorder", &MsgDeclenchementDiffereRecorder},
    {"MsgErreurFichierConfig", &MsgErreurFichierConfig},
    {"MsgErreurOuvertureFichierConfig", &MsgErreurOuvertureFichierConfig},
    {"MsgErreurCreationFichierConfig", &MsgErreurCreationFichierConfig},
    {"MsgErreurChecksumConfiguration", &MsgErreurChecksumConfiguration},
    {"MsgErreurLectureConfiguration", &MsgErreurLectureConfiguration},
    {"MsgErreurDescripteursFichierDefauts", &MsgErreurDescripteursFichierDefauts},
    {"MsgErreurLectureDataFichierDefauts", &MsgErreurLectureDataFichierDefauts},
    {"MsgErreurLectureFichierDefauts", &MsgErreurLectureFichierDefauts},
    {"MsgErreurFonctionMath", &MsgErreurFonctionMath},
    {"MsgErreurCreationFichierFonction", &MsgErreurCreationFichierFonction},
    {"TitreErreurCommunication", &TitreErreurCommunication},
    {"MsgErreurCommunicationPortCOM", &MsgErreurCommunicationPortCOM},
    {"MsgErreurPasDeCommunication", &MsgErreurPasDeCommunication},
    {"MsgErreurSaisirAdresse", &MsgErreurSaisirAdresse},
    {"MsgConnaissanceAdresseIP", &MsgConnaissanceAdresseIP},
    {"TitreErreurInstrument", &TitreErreurInstrument},
    {"MsgErreurInstrument", &MsgErreurInstrument},
    {"MsgErreurConnexionUsed", &MsgErreurConnexionUsed},
    {"MsgIPexistante", &MsgIPexistante},
    {"MsgIPinexistante", &MsgIPinexistante},
    {"MsgIPincompatible", &MsgIPincompatible},
    {"PanelProgTitle", &PanelProgTitle},
    {"TextIPIncompatible", &TextIPIncompatible},
    {"supportComm", &supportComm},
    {"ParamWifi", &ParamWifi},
    {"MessageWifi", &MessageWifi},
    {"BoutonActivWifi", &BoutonActivWifi},
    {"ActiverWifi", &ActiverWifi},
    {"DesactivWifi", &DesactivWifi},
    {"Titre1Wifi", &Titre1Wifi},
    {"TestWifi", &TestWifi},
    {"ProgramWifiDefaut", &ProgramWifiDefaut},
    {"Titre2Wifi", &Titre2Wifi},
    {"ProgramWifi", &ProgramWifi},
    {"ScanWifi", &ScanWifi},
    {"CleWEPWifi", &CleWEPWifi},
    {"ReProgWifi", &ReProgWifi},
    {"FinProgWifi", &FinProgWifi},
    {"ReseauWifi", &ReseauWifi},
    {"TitreErreurAutoTest", &TitreErreurAutoTest},
    {"MsgErreurAutoTest", &MsgErreurAutoTest},
    {"MsgNoErreurAutoTest", &MsgNoErreurAutoTest},
    {"MsgAutosetVerticalCH1", &MsgAutosetVerticalCH1},
    {"MsgAutosetVerticalCH2", &MsgAutosetVerticalCH2},
    {"MsgAutosetVerticalCH3", &MsgAutosetVerticalCH3},
    {"MsgAutosetVerticalCH4", &MsgAutosetVerticalCH4},
    {"MsgAutoset", &MsgAutoset},
    {"MsgChargementEchantillons", &MsgChargementEchantillons},
    {"MsgErreurLectureEchant", &MsgErreurLectureEchant},
    {"MsgRappelFichierRecorder", &MsgRappelFichierRecorder},
    {"MsgStopperAcquisition", &MsgStopperAcquisition},
    {"BoutonAnnuler", &BoutonAnnuler},
    {"BoutonQuitter", &BoutonQuitter},
    {"BoutonNouveau", &BoutonNouveau},
    {"BoutonSupprimer", &BoutonSupprimer},
    {"BoutonZoom", &BoutonZoom},
    {"BoutonAppliquer", &BoutonAppliquer},
    {"BoutonExcel", &BoutonExcel},
    {"BoutonCreer", &BoutonCreer},
    {"MsgAttention2", &MsgAttention2},
    {"MsgEchecConnexionEthernet", &MsgEchecConnexionEthernet},
    {"PanelCtrlSTitle", &PanelCtrlSTitle},
    {"itemMenuFichier", &itemMenuFichier},
    {"itemMenuFichierSaveTrc", &itemMenuFichierSaveTrc},
    {"itemMenuFichierSavePer", &itemMenuFichierSavePer},
    {"itemMenuFichierSaveTxt", &itemMenuFichierSaveTxt},
    {"itemMenuFichierOpenTrc", &itemMenuFichierOpenTrc},
    {"itemMenuFichierOpenPer", &itemMenuFichierOpenPer},
    {"itemMenuFichierSaveCfg", &itemMenuFichierSaveCfg},
    {"itemMenuFichierRappelCfg", &itemMenuFichierRappelCfg},
    {"itemMenuFichierImpression", &itemMenuFichierImpression},
    {"itemMenuFichierQuitter", &itemMenuFichierQuitter},
    {"itemMenuInst", &itemMenuInst},
    {"itemMenuInstScope", &itemMenuInstScope},
    {"itemMenuInstSPO", &itemMenuInstSPO},
    {"itemMenuInstRecord", &itemMenuInstRecord},
    {"itemMenuInstAnalys", &itemMenuInstAnalys},
    {"itemMenuVert", &itemMenuVert},
    {"itemMenuDecl", &itemMenuDecl},
    {"itemMenuDeclParametres", &itemMenuDeclParametres},
    {"itemMenuHoriz", &itemMenuHoriz},
    {"itemMenuHorizSignalRp", &itemMenuHorizSignalRp},
    {"itemMenuHorizMinMax", &itemMenuHorizMinMax},
    {"itemMenuHorizMoy", &itemMenuHorizMoy},
    {"itemMenuHorizMoyNone", &itemMenuHorizMoyNone},
    {"itemMenuHorizMoy2", &itemMenuHorizMoy2},
    {"itemMenuHorizMoy4", &itemMenuHorizMoy4},
    {"itemMenuHorizMoy16", &itemMenuHorizMoy16},
    {"itemMenuHorizMoy64", &itemMenuHorizMoy64},
    {"itemMenuHorizFftRect", &itemMenuHorizFftRect},
    {"itemMenuHorizFftHamming", &itemMenuHorizFftHamming},
    {"itemMenuHorizFftHanning", &itemMenuHorizFftHanning},
    {"itemMenuHorizFftBlackmann", &itemMenuHorizFftBlackmann},
    {"itemMenuHorizFftFlattop", &itemMenuHorizFftFlattop},
    {"itemMenuHorizFftLin", &itemMenuHorizFftLin},
    {"itemMenuHorizFftLog", &itemMenuHorizFftLog},
    {"itemMenuAffich", &itemMenuAffich},
    {"itemMenuAffichGraticul", &itemMenuAffichGraticul},
    {"itemMenuAffichModeAff", &itemMenuAffichModeAff},
    {"itemMenuAffichModeAffVecteur", &itemMenuAffichModeAffVecteur},
    {"itemMenuAffichModeAffEnvelopp", &itemMenuAffichModeAffEnvelopp},
    {"itemMenuAffichModeAffRemanence", &itemMenuAffichModeAffRemanence},
    {"BulleTrigVerrouille", &BulleTrigVerrouille},
    {"BulleTrigLibre", &BulleTrigLibre},
    {"itemMenuAffichInfosVoies", &itemMenuAffichInfosVoies},
    {"itemMenuMeas", &itemMenuMeas},
    {"itemMenuMeasRef", &itemMenuMeasRef},
    {"itemToolbarRef", &itemToolbarRef},
    {"itemMenuMeasAuto", &itemMenuMeasAuto},
    {"itemMenuMeasPhase", &itemMenuMeasPhase},
    {"itemMenuMeasManu", &itemMenuMeasManu},
    {"itemMenuMeasManuPhase", &itemMenuMeasManuPhase},
    {"itemMenuMeasCurseurs", &itemMenuMeasCurseurs},
    {"itemMenuMem", &itemMenuMem},
    {"itemMenuScreenShot", &itemMenuScreenShot},
    {"itemMenuMemTrace", &itemMenuMemTrace},
    {"itemMenuMemTraceSaveTrc", &itemMenuMemTraceSaveTrc},
    {"itemMenuMemTraceSavePer", &itemMenuMemTraceSavePer},
    {"itemMenuTraceSaveTxt", &itemMenuTraceSaveTxt},
    {"itemMenuMemTraceRappel", &itemMenuMemTraceRappel},
    {"itemMenuMemPerRappel", &itemMenuMemPerRappel},
    {"itemMenuMemConfig", &itemMenuMemConfig},
    {"itemMenuMemConfigSave", &itemMenuMemConfigSave},
    {"itemMenuMemConfigRappel", &itemMenuMemConfigRappel},
    {"itemMenuUtil", &itemMenuUtil},
    {"itemMenuUtilExcel", &itemMenuUtilExcel},
    {"itemMenuUtilReseau", &itemMenuUtilReseau},
    {"itemMenuUtilLangue", &itemMenuUtilLangue},
    {"itemMenuUtilConfig", &itemMenuUtilConfig},
    {"itemMenuUtilInfosSysteme", &itemMenuUtilInfosSysteme},
    {"itemMenuUtilCopieEcran", &itemMenuUtilCopieEcran},
    {"itemMenuUtilMAJ", &itemMenuUtilMAJ},
    {"itemMenuAide", &itemMenuAide},
    {"itemMenuAideAPropos", &itemMenuAideAPropos},
    {"PanelCtrlRTitle", &PanelCtrlRTitle},
    {"itemMenuFichierSaveRec", &itemMenuFichierSaveRec},
    {"itemMenuFichierRappelRec", &itemMenuFichierRappelRec},
    {"itemMenuDeclDemarrage", &itemMenuDeclDemarrage},
    {"itemMenuDeclCapture1Defaut", &itemMenuDeclCapture1Defaut},
    {"itemMenuDeclCapture100Defauts", &itemMenuDeclCapture100Defauts},
    {"itemMenuDeclCaptureEnFichier", &itemMenuDeclCaptureEnFichier},
    {"itemMenuAffichMinMax", &itemMenuAffichMinMax},
    {"itemMenuAffichDefauts", &itemMenuAffichDefauts},
    {"RepStockDefaut", &RepStockDefaut},
    {"jourRec", &jourRec},
    {"heureRec", &heureRec},
    {"minuteRec", &minuteRec},
    {"PanelCtrlATitle", &PanelCtrlATitle},
    {"CtrlLabelVoies", &CtrlLabelVoies},
    {"CtrlLabelSonde", &CtrlLabelSonde},
    {"CtrlLabelCouplage", &CtrlLabelCouplage},
    {"CtrlLabelPosition", &CtrlLabelPosition},
    {"CtrlLabelFenetre", &CtrlLabelFenetre},
    {"CtrlLabelEchelle", &CtrlLabelEchelle},
    {"CtrlLabelFront", &CtrlLabelFront},
    {"CtrlLabelTMode", &CtrlLabelTMode},
    {"CtrlItemTModeAuto", &CtrlItemTModeAuto},
    {"CtrlItemTModeDecl", &CtrlItemTModeDecl},
    {"CtrlItemTModeMono", &CtrlItemTModeMono},
    {"CtrlLabelTSrc", &CtrlLabelTSrc},
    {"CtrlLabelTLvl", &CtrlLabelTLvl},
    {"CtrlLabelTVLine", &CtrlLabelTVLine},
    {"CtrlLabelTSelect", &CtrlLabelTSelect},
    {"CtrlLabelTFilter", &CtrlLabelTFilter},
    {"CtrlLabelTBase", &CtrlLabelTBase},
    {"CtrlLabelIntervaleAcq", &CtrlLabelIntervaleAcq},
    {"CtrlLabelDeclenchement", &CtrlLabelDeclenchement},
    {"CtrlLabelNiveau1", &CtrlLabelNiveau1},
    {"CtrlLabelNiveau2", &CtrlLabelNiveau2},
    {"CtrlLabelType", &CtrlLabelType},
    {"itemAucun", &itemAucun},
    {"itemRecorderPasDeclenchement", &itemRecorderPasDeclenchement},
    {"itemRecorderDeclenchementSup", &itemRecorderDeclenchementSup},
    {"itemRecorderDeclenchementInf", &itemRecorderDeclenchementInf},
    {"itemRecorderDeclenchementInfSup", &itemRecorderDeclenchementInfSup},
    {"itemRecorderDeclenchementExt", &itemRecorderDeclenchementExt},
    {"PanelParamTrigTitle", &PanelParamTrigTitle},
    {"PanelEdgeTitle", &PanelEdgeTitle},
    {"PanelPulseTitle", &PanelPulseTitle},
    {"PanelDelayTitle", &PanelDelayTitle},
    {"PanelCountTitle", &PanelCountTitle},
    {"PanelTvTitle", &PanelTvTitle},
    {"PanelLineTitle", &PanelLineTitle},
    {"EdgeLabelDescription", &EdgeLabelDescription},
    {"PulseLabelDescription", &PulseLabelDescription},
    {"DelayLabelDescription", &DelayLabelDescription},
    {"CountLabelDescription", &CountLabelDescription},
    {"TvLabelDescription", &TvLabelDescription},
    {"LineLabelDescription", &LineLabelDescription},
    {"EdgeLabelSrcPrincipale", &EdgeLabelSrcPrincipale},
    {"EdgeLabelVoiePrincipale", &EdgeLabelVoiePrincipale},
    {"EdgeLabelFrontPrincipale", &EdgeLabelFrontPrincipale},
    {"PulseLabelFrontPrincipale", &PulseLabelFrontPrincipale},
    {"TvLabelFrontPrincipale", &TvLabelFrontPrincipale},
    {"EdgeLabelCouplagePrincipale", &EdgeLabelCouplagePrincipale},
    {"EdgeLabelLevelPrincipale", &EdgeLabelLevelPrincipale},
    {"EdgeLabelRejetBruit", &EdgeLabelRejetBruit},
    {"EdgeLabelHoldoff", &EdgeLabelHoldoff},
    {"EdgeLabelSrcAuxiliaire", &EdgeLabelSrcAuxiliaire},
    {"PulseLabelPulse1", &PulseLabelPulse1},
    {"PulseLabelPulse2", &PulseLabelPulse2},
    {"DelayLabelRetard", &DelayLabelRetard},
    {"CountLabelNbEvt", &CountLabelNbEvt},
    {"TvLabelStandard", &TvLabelStandard},
    {"TvLabelLigne", &TvLabelLigne},
    {"TvLignes", &TvLignes},
    {"PanelStartTitle", &PanelStartTitle},
    {"StartLabelAutorise", &StartLabelAutorise},
    {"StartLabelDate", &StartLabelDate},
    {"StartLabelHeure", &StartLabelHeure},
    {"PanelNetTitle", &PanelNetTitle},
    {"NetLabelAdrMac", &NetLabelAdrMac},
    {"NetLabelDetect", &NetLabelDetect},
    {"NetLabelIpAdr", &NetLabelIpAdr},
    {"NetLabelMask", &NetLabelMask},
    {"NetLabelGate", &NetLabelGate},
    {"BoutonAvance", &BoutonAvance},
    {"NetIPLabelAdrIP", &NetIPLabelAdrIP},
    {"PanelConfigTitle", &PanelConfigTitle},
    {"ConfigLabelDateTime", &ConfigLabelDateTime},
    {"BoutonAutomatique", &BoutonAutomatique},
    {"ConfigLabelLangue", &ConfigLabelLangue},
    {"PanelSystTitle", &PanelSystTitle},
    {"SystLabelNbDemarrages", &SystLabelNbDemarrages},
    {"SystLabelDureeUtilisation", &SystLabelDureeUtilisation},
    {"SystLabelDateCalibration", &SystLabelDateCalibration},
    {"SystLabelNextCalibration", &SystLabelNextCalibration},
    {"PanelPrintTitle", &PanelPrintTitle},
    {"ImprimerLabelTextMsg", &ImprimerLabelTextMsg},
    {"ImprimerLabelTextMsg2", &ImprimerLabelTextMsg2},
    {"ImprimerLabelPortrait", &ImprimerLabelPortrait},
    {"ImprimerLabelPaysage", &ImprimerLabelPaysage},
    {"PanelControl", &PanelControl},
    {"PanelTrace", &PanelTrace},
    {"PanelXY", &PanelXY},
    {"PanelFFT", &PanelFFT},
    {"PanelMeasAuto", &PanelMeasAuto},
    {"BoutonLancerExcel", &BoutonLancerExcel},
    {"BoutonExporterExcel", &BoutonExporterExcel},
    {"MsgEcraserEchant", &MsgEcraserEchant},
    {"RepTravail", &RepTravail},
    {"Parcourir", &Parcourir},
    {"ErreurRepertoire", &ErreurRepertoire},
    {"ErreurLancerExcel", &ErreurLancerExcel},
    {"ExcelPret", &ExcelPret},
    {"TitreFeuille", &TitreFeuille},
    {"MsgEcraser", &MsgEcraser},
    {"ErreurEcriture", &ErreurEcriture},
    {"Attendre", &Attendre},
    {"MsgFin", &MsgFin},
    {"FermerExcel", &FermerExcel},
    {"Defauts", &Defauts},
    {"Date", &Date},
    {"MessageExcel", &MessageExcel},
    {"PanelMAJTitle", &PanelMAJTitle},
    {"TrouverMAJ", &TrouverMAJ},
    {"SiteSupport", &SiteSupport},
    {"FichierMAJ", &FichierMAJ},
    {"InfoMAJ", &InfoMAJ},
    {"Led1MAJ", &Led1MAJ},
    {"Led2MAJ", &Led2MAJ},
    {"Led3MAJ", &Led3MAJ},
    {"Led4MAJ", &Led4MAJ},
    {"ProgressionMAJ", &ProgressionMAJ},
    {"MsgErreurFichierFlash", &MsgErreurFichierFlash},
    {"MsgErreurOuvertureFichierFlash", &MsgErreurOuvertureFichierFlash},
    {"MsgErreurFlash", &MsgErreurFlash},
    {"MsgErreurMajSoftPh1", &MsgErreurMajSoftPh1},
    {"MsgErreurMajSoftPh2", &MsgErreurMajSoftPh2},
    {"MsgErreurMajSoftPh3", &MsgErreurMajSoftPh3},
    {"PanelScale_VTitle", &PanelScale_VTitle},
    {"Scale_VLabelUnite", &Scale_VLabelUnite},
    {"PanelConnectTitle", &PanelConnectTitle},
    {"ConnectLabelTextMsg", &ConnectLabelTextMsg},
    {"DisConnectUSBMsg", &DisConnectUSBMsg},
    {"ConnectUSBMsg", &ConnectUSBMsg},
    {"ListeUSB", &ListeUSB},
    {"ListeEthernet", &ListeEthernet},
    {"PanelMathTitle", &PanelMathTitle},
    {"MathLabelFonction", &MathLabelFonction},
    {"MathLabelApply", &MathLabelApply},
    {"BoutonOuvrir", &BoutonOuvrir},
    {"BoutonEnregistrer", &BoutonEnregistrer},
    {"MathBoutonSaisir", &MathBoutonSaisir},
    {"MathBoutonRAZ", &MathBoutonRAZ},
    {"MathLabelTxtMsg", &MathLabelTxtMsg},
    {"MathLabelTxtMsg2", &MathLabelTxtMsg2},
    {"MathLabelTxtMsg3", &MathLabelTxtMsg3},
    {"MathLabelTxtMsg4", &MathLabelTxtMsg4},
    {"MathSauvegarde", &MathSauvegarde},
    {"MathOuvrir", &MathOuvrir},
    {"PanelSrc_XYTitle", &PanelSrc_XYTitle},
    {"PanelTraceTitle", &PanelTraceTitle},
    {"SPO_Duree", &SPO_Duree},
    {"SPO_DureeInf", &SPO_DureeInf},
    {"SPO_Multicolor", &SPO_Multicolor},
    {"Refresh", &Refresh},
    {"InfoModeSignalNonRepetitif", &InfoModeSignalNonRepetitif},
    {"PanelTraceXYTitle", &PanelTraceXYTitle},
    {"PanelTraceRTitle", &PanelTraceRTitle},
    {"PanelTraceRNbFichier", &PanelTraceRNbFichier},
    {"PanelTraceATitle", &PanelTraceATitle},
    {"TraceALabelSignal", &TraceALabelSignal},
    {"TraceALabelTHD", &TraceALabelTHD},
    {"TraceALabelVrms", &TraceALabelVrms},
    {"TraceALabelRatio", &TraceALabelRatio},
    {"TraceALabelPhase", &TraceALabelPhase},
    {"TraceALabelFrequence", &TraceALabelFrequence},
    {"MeasLabelVmin", &MeasLabelVmin},
    {"MeasLabelVmax", &MeasLabelVmax},
    {"MeasLabelVpp", &MeasLabelVpp},
    {"MeasLabelVbas", &MeasLabelVbas},
    {"MeasLabelVhaut", &MeasLabelVhaut},
    {"MeasLabelVamp", &MeasLabelVamp},
    {"MeasLabelVeff", &MeasLabelVeff},
    {"MeasLabelVmoy", &MeasLabelVmoy},
    {"MeasLabelDep_p", &MeasLabelDep_p},
    {"MeasLabelSum", &MeasLabelSum},
    {"MeasLabelTm", &MeasLabelTm},
    {"MeasLabelTd", &MeasLabelTd},
    {"MeasLabelL_p", &MeasLabelL_p},
    {"MeasLabelL_m", &MeasLabelL_m},
    {"MeasLabelPer", &MeasLabelPer},
    {"MeasLabelFreq", &MeasLabelFreq},
    {"MeasLabelRC", &MeasLabelRC},
    {"MeasLabelNb", &MeasLabelNb},
    {"MeasLabelDep_m", &MeasLabelDep_m},
    {"MeasCurseurs", &MeasCurseurs},
    {"PanelZoomSTitle", &PanelZoomSTitle},
    {"PanelZoomRTitle", &PanelZoomRTitle},
    {"RecDateDefaut", &RecDateDefaut},
    {"RecJour", &RecJour},
    {"PanelInfoZSTitle", &PanelInfoZSTitle},
    {"PanelInfoZRTitle", &PanelInfoZRTitle},
    {"PanelDefautTitle", &PanelDefautTitle},
    {"PanelDefautLabelDefauts", &PanelDefautLabelDefauts},
    {"PanelDefautItem10Defauts", &PanelDefautItem10Defauts},
    {"PanelCommTitle", &PanelCommTitle},
    {"NumSerie", &NumSerie},
    {"CommLabelListe", &CommLabelListe},
    {"CommLabelExistant", &CommLabelExistant},
    {"CommLabelNouveau", &CommLabelNouveau},
    {"AutosetComplet", &AutosetComplet},
    {"AutosetVertical", &AutosetVertical},
    {"AutosetHorizontal", &AutosetHorizontal},
    {"AutorangeV", &AutorangeV},
    {"Capture", &Capture},
    {"Level50", &Level50},
    {"ParamTrigAv", &ParamTrigAv},
    {"PanelNouveauTitle", &PanelNouveauTitle},
    {"NouveauLabelNom", &NouveauLabelNom},
    {"NouveauTxtConfig", &NouveauTxtConfig},
    {"NouveauTxtOui", &NouveauTxtOui},
    {"NouveauTxtNon", &NouveauTxtNon},
    {"adressePC", &adressePC},
    {"ErreurAdrSousReseau", &ErreurAdrSousReseau},
    {"ErreurAdrPCMasque", &ErreurAdrPCMasque},
    {"PanelTraceFFTTitle", &PanelTraceFFTTitle},
};
// The families need a list of their own, since they have several rows per name. The counts are
// written by hand and equal the dimensions above: nine acquisition states, 31 harmonics and four
// for the others. Adding a row to a family means raising its count here, otherwise the new row is
// left out of any walk over this list. For example, the row for itemMenuTrace with entry 2 and
// language 0 gives "Trace3".
inline constexpr NamedFamily kFamilles[] = {
    {"itemMenuVertEchelle", itemMenuVertEchelle, 4},
    {"itemMenuVertMath", itemMenuVertMath, 4},
    {"itemMenuTrace", itemMenuTrace, 4},
    {"itemMenuMeasPhaseTrace", itemMenuMeasPhaseTrace, 4},
    {"itemMenuMemRef", itemMenuMemRef, 4},
    {"itemTracePhaseTrig", itemTracePhaseTrig, 9},
    {"TraceAReferenceMesureHarmonique", TraceAReferenceMesureHarmonique, 31},
    {"PanelMeasTitle", PanelMeasTitle, 4},
};

} // namespace ostrana
