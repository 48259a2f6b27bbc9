#pragma once
#include <memory>

// The list's binding of type Binding, made and handed to the list the first time a dialog opens it.
template <class Binding, class List>
Binding& ViewOf(List& list)
{
  for (const auto& v : list.GetViews())
    if (auto* binding = dynamic_cast<Binding*>(v.get())) return *binding;
  auto made = std::make_unique<Binding>(list);
  Binding& binding = *made;
  list.AddView(std::move(made));
  return binding;
}
