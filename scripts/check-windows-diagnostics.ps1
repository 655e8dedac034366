# Checks, on Windows, the ways the README gives for reading the program's
# diagnostic lines: started from cmd with "> file", and from Windows PowerShell
# and PowerShell 7 with "> file". Each time the program, unpacked from the ZIP,
# is driven through UI Automation as a screen reader would drive it: "Link to
# Blender", "Add to 4.2", "Remove from 4.2", then its window is closed; the file
# must then hold the two lines those presses print. Last, the program is
# started from cmd with no redirection, its lines going to cmd's console: the
# console's code page must be the same afterwards (the program writes UTF-16 to
# a console and never changes its code page).
#
# Usage: check-windows-diagnostics.ps1 <package.zip>
param([Parameter(Mandatory = $true)] [string] $Zip)
$ErrorActionPreference = 'Stop'
Add-Type -AssemblyName UIAutomationClient, UIAutomationTypes
$automation = [System.Windows.Automation.AutomationElement]

$work = Join-Path ([System.IO.Path]::GetTempPath()) "vantorix-diagnostics-$PID"
Expand-Archive -Path $Zip -DestinationPath $work
$program = (Get-ChildItem $work -Recurse -Filter vantorix-blender-components.exe |
    Select-Object -First 1).FullName

# The program as a user has it: nothing of Qt's or vcpkg's around it.
$pwsh = Get-Command pwsh -ErrorAction SilentlyContinue
$env:PATH = "$env:SystemRoot\System32;$env:SystemRoot;$env:SystemRoot\System32\WindowsPowerShell\v1.0"
Remove-Item Env:QT_PLUGIN_PATH, Env:QT_QPA_PLATFORM_PLUGIN_PATH, Env:QT_QPA_PLATFORM -ErrorAction SilentlyContinue

# A Blender 4.2 where the program looks: the account's Roaming folder, as
# Windows reports it (SHGetKnownFolderPath, which GetFolderPath calls too).
$roaming = [Environment]::GetFolderPath([Environment+SpecialFolder]::ApplicationData)
$blender = Join-Path $roaming 'Blender Foundation\Blender'
$created_blender = -not (Test-Path $blender)
New-Item -ItemType Directory -Force -Path (Join-Path $blender '4.2') | Out-Null

function Find-Named($parent, [string] $name, $type, [string] $scope = 'Descendants') {
    $conditions = [System.Windows.Automation.Condition[]] @(
        [System.Windows.Automation.PropertyCondition]::new($automation::NameProperty, $name),
        [System.Windows.Automation.PropertyCondition]::new($automation::ControlTypeProperty, $type))
    $condition = [System.Windows.Automation.AndCondition]::new($conditions)
    $deadline = (Get-Date).AddSeconds(30)
    while ((Get-Date) -lt $deadline) {
        $found = $parent.FindFirst([System.Windows.Automation.TreeScope] $scope, $condition)
        if ($found) { return $found }
        Start-Sleep -Milliseconds 250
    }
    throw "no $($type.ProgrammaticName) named '$name' within 30 s"
}

function Press($window, [string] $name) {
    $button = Find-Named $window $name ([System.Windows.Automation.ControlType]::Button)
    $button.GetCurrentPattern([System.Windows.Automation.InvokePattern]::Pattern).Invoke()
}

function Test-Way([string] $way, [string] $shell, [string[]] $arguments, [string] $output,
                  [switch] $CodePage) {
    Write-Host "== $way"
    $started = Start-Process -FilePath $shell -ArgumentList $arguments -PassThru
    try {
        $window = Find-Named $automation::RootElement 'Vantorix Blender Components' `
            ([System.Windows.Automation.ControlType]::Window) 'Children'
        Press $window 'Link to Blender'
        Press $window 'Add to 4.2'
        Press $window 'Remove from 4.2'
        $window.GetCurrentPattern([System.Windows.Automation.WindowPattern]::Pattern).Close()
        foreach ($running in @(Get-Process vantorix-blender-components -ErrorAction SilentlyContinue)) {
            if (-not $running.WaitForExit(30000)) { throw "$way`: the program did not end after its window closed" }
        }
        if (-not $started.WaitForExit(30000)) { throw "$way`: $shell did not end after the program" }
    } finally {
        Get-Process vantorix-blender-components -ErrorAction SilentlyContinue | Stop-Process -Force
    }
    $lines = @(Get-Content $output)
    $lines | ForEach-Object { Write-Host "  $_" }
    if ($CodePage) {
        if (-not ($lines -match ': 437$')) { throw "$way`: the console's code page changed: $lines" }
        Write-Host "  the console's code page is unchanged"
        return
    }
    if (-not ($lines -match '^Symbolic link created: .*\\4\.2\\scripts\\addons\\vantorix_streamdeck_blender -> ')) {
        throw "$way`: no 'Symbolic link created' line in $output"
    }
    if (-not ($lines -match '^Removed from 4\.2$')) {
        throw "$way`: no 'Removed from 4.2' line in $output"
    }
    Write-Host "  the lines reach the file"
}

try {
    $cmd_output = Join-Path $work 'cmd.txt'
    Test-Way 'cmd: program > file' 'cmd.exe' @('/d', '/c', "`"`"$program`" > `"$cmd_output`"`"") $cmd_output

    $ps_output = Join-Path $work 'windows-powershell.txt'
    Test-Way 'Windows PowerShell: & program > file' 'powershell.exe' `
        @('-NoProfile', '-Command', "& '$program' > '$ps_output'") $ps_output

    # "start /wait": cmd waits for a windowed program only when told to.
    $cp_output = Join-Path $work 'code-page.txt'
    Test-Way 'cmd: program in the console' 'cmd.exe' `
        @('/d', '/c', "`"chcp 437 >nul & start `"`" /wait `"$program`" & chcp > `"$cp_output`"`"") `
        $cp_output -CodePage

    if ($pwsh) {
        $pwsh_output = Join-Path $work 'powershell-7.txt'
        Test-Way 'PowerShell 7: & program > file' $pwsh.Source `
            @('-NoProfile', '-Command', "& '$program' > '$pwsh_output'") $pwsh_output
    }
} finally {
    if ($created_blender) { Remove-Item -Recurse -Force $blender }
    else { Remove-Item -Recurse -Force (Join-Path $blender '4.2') }
}
