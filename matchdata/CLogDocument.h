#pragma once

// What the match store and its readers need of the document that owns them. The
// application's document implements it.
class CLogDocument {
public:
    // Whether the document has a view: the store's playback timer lives beside it.
    virtual bool HasView() const = 0;

protected:
    ~CLogDocument() = default;
};
