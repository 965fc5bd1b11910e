// The stylesheet's lint settings, run by ./run beside ESLint. Mistakes, not
// style: the recommended set (a block left open, unknown properties, units
// and selectors, duplicate selectors, deprecated properties) and no rule
// nested in another, so that a brace left out cannot silently put the rules
// after it under one selector. Rules nest only in at-rules (@media,
// @container).
export default {
  extends: ['stylelint-config-recommended'],
  rules: {
    'max-nesting-depth': 0,
    // Asks for a base rule before each of its states (.row before
    // .row--gone .row__name) across the whole file; the stylesheet keeps a
    // part's rules together instead, and their selectors do not compete.
    'no-descending-specificity': null,
  },
};
