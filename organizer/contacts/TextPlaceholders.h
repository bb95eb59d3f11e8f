#pragma once
// TextPlaceholders: expandTextPlaceholders, the one definition of the placeholders of the project's front and end
// texts. A text names contact data in the general form "#" contact key "." field key "#" (#shipping.street#), the
// account's, dealer's and sales person's names with the fixed codes #ALNM# ... #CTTL#, and the project dates with
// #DPRJ#, #DDLV#, #DORD#. Used by the text chooser, which stores the expanded text beside the typed one for the
// export. Depends on the contact list and the document access; no widgets.
//
// The rules are part of stored projects and of the contact manager's placeholder window, so they hold exactly:
// codes are case-sensitive; each contact's general placeholders are replaced left to right, a field key runs to
// the next "#", and a value put in is never searched again for that contact; a general placeholder without its
// closing "#" (or with an empty field key) ends that contact's replacing, leaving it and the rest as typed; a
// contact contributes its own entries, also when it is not deviant; fixed codes of a contact the list lacks stay.

#include <QString>

class TBasketRolvane;
class TVANTBasketDOM;

// pText with every placeholder replaced. An empty text gives the empty text and touches nothing; any other looks
// up the three date nodes in pDOM with creation (missing ones are created empty), also when the text has none of
// their codes. Host failures raise.
QString expandTextPlaceholders(const QString& pText, const TBasketRolvane& pContacts, TVANTBasketDOM& pDOM);
