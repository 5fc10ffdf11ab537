// Lint for the front-end and the Node tools. `npm run lint`; tools/test runs it.
import js from "@eslint/js";
import react from "eslint-plugin-react";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";

export default [
  { ignores: ["build*/**", "node_modules/**", "dist/**"] },
  js.configs.recommended,
  reactHooks.configs.flat.recommended,
  {
    files: ["web/**/*.{js,jsx}", "tools/**/*.{js,mjs}", "tests/**/*.js", "*.js"],
    languageOptions: {
      ecmaVersion: "latest",
      sourceType: "module",
      parserOptions: { ecmaFeatures: { jsx: true } },
      globals: { ...globals.browser },
    },
    plugins: { react },
    settings: { react: { version: "19" } },
    rules: {
      // JSX use of a name counts as a use.
      "react/jsx-uses-vars": "error",
      "react/jsx-uses-react": "error",
      // `const { key: _, ...rest } = record` is how a key is removed.
      "no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_", ignoreRestSiblings: true, caughtErrors: "none" },
      ],
      "max-lines-per-function": ["error", { max: 150, skipBlankLines: true, skipComments: true }],
      // The engine's own date and time inputs show today in an empty field and drop digits typed
      // in one go; typed dates and times go through DateField and its pickers.
      "no-restricted-syntax": [
        "error",
        ...[
          "Literal[value",
          "JSXExpressionContainer > Literal[value",
          "JSXExpressionContainer > TemplateLiteral > TemplateElement[value.raw",
        ].map((at) => ({
          selector: `JSXOpeningElement[name.name='input'] > JSXAttribute[name.name='type'] > ${at}=/^(date|time|datetime-local|month|week)$/]`,
          message: "Use DateField for dates and times, not the engine's own input.",
        })),
      ],
    },
  },
  {
    // Node: the tools, the build configuration, the end-to-end tests and the fixture builder.
    files: ["tools/**/*.{js,mjs}", "tests/**/*.js", "*.js", "web/model/fixtures/*.js"],
    languageOptions: { globals: { ...globals.node } },
  },
  {
    // Tests are tables and scripted sessions; a long test body is a list, not a function to split.
    files: ["**/*.test.{js,jsx}", "tests/**/*.js"],
    languageOptions: { globals: { ...globals.node } },
    rules: { "max-lines-per-function": "off" },
  },
];
