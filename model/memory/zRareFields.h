#pragma once

#include <QString>

#include <memory>

// Texts most model objects never set live in a block of their own, made when
// the first non-empty value is stored: a model of hundreds of thousands of
// columns then carries one pointer per object for them.

// The field's value; the empty value while there is no block.
template <class T, class V>
const V& RareField(const std::unique_ptr<T>& block, V T::*field) {
  static const V none{};
  return block ? (*block).*field : none;
}

// Stores the text; an empty text makes no block.
template <class T>
void SetRareText(std::unique_ptr<T>& block, QString T::*field, const QString& value) {
  if (!block) {
    if (value.isEmpty()) return;
    block = std::make_unique<T>();
  }
  (*block).*field = value;
}
