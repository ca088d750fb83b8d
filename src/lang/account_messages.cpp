#include "lang/account_messages.h"

#include "lang/messages.h"

#include <array>

namespace kavrel {

namespace {

    struct AccountTexts {
        std::string_view no_format;
        std::string_view empty;
        std::string_view unstructured; // {account}, {written}
        std::string_view structured; // {account}
    };

    // In language order, each quoting as its other messages do.
    constexpr std::array<AccountTexts, language_count> account_texts { {
        { "Choose the MT940 format, structured or unstructured: the account number is written as "
          "the format requires.",
            "Enter the account number: the statements cannot be written without one.",
            "The unstructured format holds an account number of at most 10 digits, not "
            "\"{account}\" (it would be written as {written}). Enter the number in digits alone, "
            "or choose the structured format for an IBAN.",
            "The structured format holds an account number of at most 30 characters on one line, "
            "not \"{account}\". Shorten it, for an IBAN by leaving out the blanks." },
        { "Kies het MT940-formaat, gestructureerd of ongestructureerd: het rekeningnummer wordt "
          "geschreven zoals het formaat vereist.",
            "Voer het rekeningnummer in: zonder rekeningnummer kunnen de afschriften niet worden "
            "geschreven.",
            "Het ongestructureerde formaat bevat een rekeningnummer van hoogstens 10 cijfers, niet "
            "\"{account}\" (het zou als {written} worden geschreven). Voer het nummer alleen in "
            "cijfers in, of kies het gestructureerde formaat voor een IBAN.",
            "Het gestructureerde formaat bevat een rekeningnummer van hoogstens 30 tekens op één "
            "regel, niet \"{account}\". Maak het korter, voor een IBAN door de spaties weg te "
            "laten." },
        { "Wählen Sie das MT940-Format, strukturiert oder unstrukturiert: Die Kontonummer wird so "
          "geschrieben, wie es das Format verlangt.",
            "Geben Sie die Kontonummer ein: Ohne sie können die Auszüge nicht geschrieben werden.",
            "Das unstrukturierte Format nimmt eine Kontonummer von höchstens 10 Ziffern auf, nicht "
            "„{account}“ (sie würde als {written} geschrieben). Geben Sie die Nummer nur in "
            "Ziffern ein, oder wählen Sie für eine IBAN das strukturierte Format.",
            "Das strukturierte Format nimmt eine Kontonummer von höchstens 30 Zeichen in einer "
            "Zeile auf, nicht „{account}“. Kürzen Sie sie, bei einer IBAN durch Weglassen der "
            "Leerzeichen." },
        { "Choisissez le format MT940, structuré ou non structuré : le numéro de compte est écrit "
          "comme le format l’exige.",
            "Saisissez le numéro de compte : sans lui, les relevés ne peuvent pas être écrits.",
            "Le format non structuré contient un numéro de compte de 10 chiffres au plus, pas "
            "« {account} » (il serait écrit {written}). Saisissez le numéro en chiffres seulement, "
            "ou choisissez le format structuré pour un IBAN.",
            "Le format structuré contient un numéro de compte de 30 caractères au plus sur une "
            "ligne, pas « {account} ». Raccourcissez-le, pour un IBAN en omettant les espaces." },
        { "Wybierz format MT940, strukturalny lub niestrukturalny: numer rachunku jest zapisywany "
          "tak, jak wymaga tego format.",
            "Wpisz numer rachunku: bez niego nie można zapisać wyciągów.",
            "Format niestrukturalny mieści numer rachunku o najwyżej 10 cyfrach, nie „{account}” "
            "(zostałby zapisany jako {written}). Wpisz numer samymi cyframi albo wybierz format "
            "strukturalny dla numeru IBAN.",
            "Format strukturalny mieści numer rachunku o najwyżej 30 znakach w jednym wierszu, nie "
            "„{account}”. Skróć go, w przypadku numeru IBAN pomijając spacje." },
        { "Scegliere il formato MT940, strutturato o non strutturato: il numero di conto viene "
          "scritto come richiede il formato.",
            "Inserire il numero di conto: senza di esso gli estratti non possono essere scritti.",
            "Il formato non strutturato contiene un numero di conto di al massimo 10 cifre, non "
            "\"{account}\" (verrebbe scritto come {written}). Inserire il numero solo in cifre, o "
            "scegliere il formato strutturato per un IBAN.",
            "Il formato strutturato contiene un numero di conto di al massimo 30 caratteri su una "
            "riga, non \"{account}\". Accorciarlo, per un IBAN omettendo gli spazi." },
        { "Elija el formato MT940, estructurado o no estructurado: el número de cuenta se escribe "
          "como lo exige el formato.",
            "Introduzca el número de cuenta: sin él no se pueden escribir los extractos.",
            "El formato no estructurado admite un número de cuenta de 10 dígitos como máximo, no "
            "\"{account}\" (se escribiría como {written}). Introduzca el número solo con dígitos, "
            "o elija el formato estructurado para un IBAN.",
            "El formato estructurado admite un número de cuenta de 30 caracteres como máximo en "
            "una línea, no \"{account}\". Acórtelo, en un IBAN omitiendo los espacios." },
    } };

} // namespace

std::string account_message(AccountMisfit misfit, std::string_view account,
    std::int32_t mt940_format, std::int32_t language_index)
{
    const AccountTexts& texts = in_language(account_texts, language_index);
    switch (misfit) {
    case AccountMisfit::no_format:
        return std::string(texts.no_format);
    case AccountMisfit::empty:
        return std::string(texts.empty);
    case AccountMisfit::beyond_format:
        break;
    }
    if (mt940_format == format_structured)
        return fill_placeholders(texts.structured, { { "{account}", account } });
    return fill_placeholders(texts.unstructured,
        { { "{account}", account },
            { "{written}", normalize_account_number(account, format_unstructured) } });
}

} // namespace kavrel
