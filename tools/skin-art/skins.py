"""The look of our skins, as short descriptions: colours, radii, sizes.

Each skin is one palette; make_skins.py turns it into a master image, the
skin description "Options.dat", and the packed ".asz" file.
"""

LIGHT = {
    'name': 'Lumivarta Light (internal)',
    'file': 'LumivartaLight',
    'description': 'Light, flat, one blue accent',
    'dark': False,
    'window': '#F3F3F3',     # form and dialog backgrounds
    'surface': '#FFFFFF',    # edits, pages, buttons
    'raised': '#FBFBFB',     # buttons at rest
    'bar': '#EBEBEB',        # tool bar, status bar, headers
    'text': '#1B1B1B',
    'subtext': '#5F5F5F',
    'disabled': '#A0A0A0',
    'line': '#D6D6D6',       # borders
    'strong_line': '#8A8A8A',  # check boxes, radio buttons
    'hover': '#E5E5E5',      # flat buttons, menu items under the mouse
    'pressed': '#D4D4D4',
    'accent': '#0067C0',
    'accent_text': '#FFFFFF',
    'close_hover': '#C42B1C',
    'hint': '#FFFFFF',
    'radius': 4,
}

DARK = {
    'name': 'Lumivarta Dark',
    'file': 'Lumivarta Dark',
    'description': 'Dark, flat, one light blue accent',
    'dark': True,
    'window': '#202020',
    'surface': '#2B2B2B',
    'raised': '#2D2D2D',
    'bar': '#1A1A1A',
    'text': '#F2F2F2',
    'subtext': '#B8B8B8',
    'disabled': '#6E6E6E',
    'line': '#3F3F3F',
    'strong_line': '#9A9A9A',
    'hover': '#383838',
    'pressed': '#454545',
    'accent': '#4CC2FF',
    'accent_text': '#000000',
    'close_hover': '#C42B1C',
    'hint': '#2B2B2B',
    'radius': 4,
}

TEAL = dict(LIGHT)
TEAL.update({
    'name': 'Lumivarta Teal',
    'file': 'Lumivarta Teal',
    'description': 'Light, flat, one teal accent',
    'window': '#F4F6F6',
    'bar': '#E8EDEC',
    'accent': '#00786C',
    'radius': 5,
})

# The internal skin goes into the program; the others ship in its skins
# folder, Dark as a folder and Teal as a packed file.
SKINS = [
    (LIGHT, 'internal'),
    (DARK, 'folder'),
    (TEAL, 'packed'),
]
