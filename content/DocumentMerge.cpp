/*
 * Merges XML recursively, three ways. merge drops a base or theirs whose root tag differs from
 * ours, then hands the roots to Merger::element, which either copies one version or builds a new
 * element from merged attributes and children. mergeChildren calls element again, one level
 * deeper, for each child key found in both ours and theirs. The inputs are only read, and the
 * result is made of copies, so it shares no nodes with them.
 */
#include "content/DocumentMerge.h"

#include "content/StringSet.h"

#include <vector>

namespace DocumentMerge
{
namespace
{
bool same (const juce::XmlElement* a, const juce::XmlElement* b)
{
    // Two missing elements count as equal, one missing element as a change. The false below makes
    // attribute order count too.
    if (a == nullptr || b == nullptr)
        return a == b;

    return a->isEquivalentTo (b, false);
}

std::unique_ptr<juce::XmlElement> copyOf (const juce::XmlElement* element)
{
    return element != nullptr ? std::make_unique<juce::XmlElement> (*element) : nullptr;
}

class Merger
{
public:
    explicit Merger (const Rules& rulesToUse)
        : rules (rulesToUse)
    {
    }

    // One element that this instance writes (ours is never null here).
    std::unique_ptr<juce::XmlElement> element (const juce::XmlElement* base, const juce::XmlElement& ours,
                                               const juce::XmlElement* theirs, int depth)
    {
        // The rules are not asked about the root. Below it, kindOf must be set as soon as a child
        // is in both versions, as calling an empty std::function throws.
        const auto kind = depth == 0 ? Kind::keyed : rules.kindOf (ours, depth);

        if (kind == Kind::ours || theirs == nullptr)
            return copyOf (&ours);

        // With base a=1 and ours a=1, theirs a=2 is copied; with ours a=3, ours is. Without a
        // base, ours wins.
        if (kind == Kind::whole)
            return copyOf (base != nullptr && same (base, &ours) ? theirs : &ours);

        auto result = std::make_unique<juce::XmlElement> (ours.getTagName());
        mergeAttributes (base, ours, *theirs, *result);
        mergeChildren (base, ours, *theirs, *result, depth);
        return result;
    }

private:
    juce::String keyOf (const juce::XmlElement& element) const
    {
        // A tag name cannot hold a line break, so tag and key cannot run together into another
        // pair's key.
        return element.getTagName() + "\n" + (rules.keyOf ? rules.keyOf (element) : juce::String());
    }

    // The children of an element by key, the first of each key.
    StringMap<const juce::XmlElement*> childrenOf (const juce::XmlElement* element) const
    {
        // The map borrows pointers into the source document, and emplace keeps the first child of
        // a key.
        StringMap<const juce::XmlElement*> children;

        if (element != nullptr)
            for (auto* child : element->getChildIterator())
                if (!child->isTextElement())
                    children.emplace (keyOf (*child), child);

        return children;
    }

    static void mergeAttributes (const juce::XmlElement* base, const juce::XmlElement& ours,
                                 const juce::XmlElement& theirs, juce::XmlElement& result)
    {
        // Without a base, each attribute of ours counts as changed here.
        auto changedHere = [&] (const juce::String& name)
        {
            const bool inBase = base != nullptr && base->hasAttribute (name);
            const bool inOurs = ours.hasAttribute (name);
            return inBase != inOurs ||
                   (inOurs && base->getStringAttribute (name) != ours.getStringAttribute (name));
        };

        for (int i = 0; i < theirs.getNumAttributes(); ++i)
        {
            const auto name = theirs.getAttributeName (i);

            // An attribute that was removed here matches neither branch and so is left out,
            // whatever value theirs has.
            if (!changedHere (name))
                result.setAttribute (name, theirs.getAttributeValue (i));
            else if (ours.hasAttribute (name))
                result.setAttribute (name, ours.getStringAttribute (name));
        }

        for (int i = 0; i < ours.getNumAttributes(); ++i)
        {
            const auto name = ours.getAttributeName (i);

            // Unchanged here and missing in theirs means it was removed there: base x=1 and ours
            // x=1 drops x, while ours x=2 writes it.
            if (!result.hasAttribute (name) && !theirs.hasAttribute (name) && changedHere (name))
                result.setAttribute (name, ours.getAttributeValue (i));
        }
    }

    void mergeChildren (const juce::XmlElement* base, const juce::XmlElement& ours,
                        const juce::XmlElement& theirs, juce::XmlElement& result, int depth)
    {
        const auto inBase = childrenOf (base);
        const auto inOurs = childrenOf (&ours);
        // Shared by both loops, so the second one handles just the keys that theirs lacks.
        StringSet done;
        std::vector<std::unique_ptr<juce::XmlElement>> merged;

        auto find = [] (const StringMap<const juce::XmlElement*>& map, const juce::String& key)
        {
            const auto found = map.find (key);
            return found != map.end() ? found->second : nullptr;
        };

        for (auto* child : theirs.getChildIterator())
        {
            if (child->isTextElement())
                continue;

            const auto key = keyOf (*child);

            if (!done.insert (key).second)
                continue;

            const auto* before = find (inBase, key);
            const auto* here = find (inOurs, key);

            // Both sides may have added the child; before is then null. A child removed here stays
            // out even if theirs changed it.
            if (here != nullptr)
                merged.push_back (element (before, *here, child, depth + 1));
            else if (before == nullptr)
                merged.push_back (copyOf (child)); // theirs alone
            // else: removed here
        }

        for (auto* child : ours.getChildIterator())
        {
            if (child->isTextElement())
                continue;

            const auto key = keyOf (*child);

            if (!done.insert (key).second)
                continue;

            // Removed there: it stays removed unless it was changed here.
            const auto* before = find (inBase, key);

            if (before == nullptr || !same (before, child))
                merged.push_back (copyOf (child));
        }

        // Prepending from the back keeps the order without walking the child list for each append.
        // The result takes ownership of each released child.
        for (auto it = merged.rbegin(); it != merged.rend(); ++it)
            result.prependChildElement (it->release());
    }

    // Held by reference, so the rules must outlive the Merger.
    const Rules& rules;
};
} // namespace

std::unique_ptr<juce::XmlElement> merge (const juce::XmlElement* base, const juce::XmlElement& ours,
                                         const juce::XmlElement* theirs, const Rules& rules)
{
    // Another kind of document in the file (or none) is replaced as it is.
    if (theirs != nullptr && theirs->getTagName() != ours.getTagName())
        theirs = nullptr;

    // With the base dropped, nothing counts as removed here.
    if (base != nullptr && base->getTagName() != ours.getTagName())
        base = nullptr;

    return Merger (rules).element (base, ours, theirs, 0);
}
} // namespace DocumentMerge
