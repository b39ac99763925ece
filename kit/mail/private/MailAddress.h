// Address lists of the To, Cc, Bcc, From and Reply-To fields, as people type them: "Ann <ann@example.org>,
// bob@example.org (Bob)", quoted names, groups ("friends: a@x, b@y;"), and ";" between addresses. Parsing
// gives the display names and the bare addresses (the SMTP envelope's); formatting writes a field that is
// folded and carries RFC 2047 words for names that are not plain ASCII.
#ifndef _MAIL_MAIL_ADDRESS_H
#define _MAIL_MAIL_ADDRESS_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace mail {

struct MailAddress {
	std::string name;		// UTF-8, may be empty
	std::string address;	// local@domain, the domain in ASCII (IDNA)
};

// B_OK with every address of the list (an empty list is fine), B_BAD_VALUE when any item is not an address.
status_t ParseAddressList(const std::string& text, std::vector<MailAddress>* addresses);

// "Name: a, b" with CRLF, folded between addresses.
std::string AddressField(const std::string& name, const std::vector<MailAddress>& addresses);

}

#endif
